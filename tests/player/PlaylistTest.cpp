// Folders, playlists and cue sheets expanded into queue entries: what each kind yields and in which
// order, what is skipped and why, hostile lists that must cost no more than the entries they keep, and
// the window that takes them without waiting on the disk.
#include "player/Playlist.h"
#include "../common/FormsFixture.h"
#include "player/Handover.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/PlaylistWorker.h"
#include "player/app.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/MediaTestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

namespace {

using toolkit::Forms;
using tunebox::Expansion;
using tunebox::ExpansionLimits;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// Enough of a WAV's start to be told as one; expanding reads no further.
const QByteArray wavHead = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);

// Each test gets a fixture, and so a folder, of its own. make() fills the folder, expand() runs
// the player's expansion over names in it, and shown() and reasons() turn the result into plain
// text, so that a case can be written as a table of strings.
class PlaylistTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no test writes to a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // QTemporaryDir removes names by their text, which a name that is not UTF-8 does not keep.
    void TearDown() override { ::unlink(path(latin1Name).constData()); }

    // 0xE9 opens a multi-byte sequence in UTF-8 and '.' cannot continue one, so these bytes do not
    // survive being turned into a QString and back.
    static constexpr const char* latin1Name = "caf\xE9.wav";

    // Joined as bytes, not through QString, so that latin1Name reaches the disk as it is written.
    // An empty name gives the folder itself with a slash at its end.
    QByteArray path(const QByteArray& name) const { return QFile::encodeName(dir.path()) + '/' + name; }

    // Creates the folders above the file as needed and replaces a file of the same name. The
    // assertions return from make() only: the test that called it goes on, marked as failed.
    void make(const QByteArray& name, const QByteArray& bytes = wavHead) const
    {
        const QByteArray full = path(name);
        // path() puts a slash before the name, so one is found whatever the name. For "B/1.wav"
        // the part before the last slash ends in "B", which mkpath then creates; a folder that
        // exists already is no error to it.
        const qsizetype slash = full.lastIndexOf('/');
        QDir().mkpath(QFile::decodeName(full.left(slash)));
        // By the name's bytes: a name need not be UTF-8.
        QFile file;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << full.toStdString();
        // AutoCloseHandle gives the descriptor to the QFile, whose destructor flushes and closes
        // it. The bytes are therefore on file by the time make() returns and a test can expand
        // them.
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // `limits` are the player's defaults unless a test passes its own.
    Expansion expand(const QByteArrayList& names, const ExpansionLimits& limits = {}) const
    {
        QByteArrayList locations;
        // A name that starts with '/' or holds a ':' goes through untouched, so that URLs and
        // absolute paths can be tested; "a.cue" gets the folder put before it. A test file with a
        // colon in its name could not be reached this way.
        for (const QByteArray& name : names)
            locations << (name.startsWith('/') || name.contains(':') ? name : path(name));
        return tunebox::expandLocations(locations, abort, limits);
    }

    // The entries as names below the folder, a cue track as "name@start-end title/performer".
    QByteArrayList shown(const Expansion& expansion) const
    {
        QByteArrayList names;
        const QByteArray prefix = QFile::encodeName(dir.path()) + '/';
        for (const tunebox::QueueItem& item : expansion.items) {
            // An entry outside the test's folder keeps its whole path, so it cannot be taken for
            // one inside.
            QByteArray name = item.path.startsWith(prefix) ? item.path.mid(prefix.size()) : item.path;
            const tunebox::FileSpan& span = item.span;
            // A negative endCue means up to the file's end, which prints as "@9000--1". A span
            // from 0 to the end prints nothing, the same as a whole file.
            if (span.startCue != 0 || span.endCue >= 0)
                name += '@' + QByteArray::number(span.startCue) + '-' + QByteArray::number(span.endCue);
            // The slash is printed as soon as either part is there, so a title alone reads
            // "First/" and a performer alone "/Band".
            if (!span.title.empty() || !span.performer.empty())
                name += ' ' + QByteArray::fromStdString(span.title) + '/' + QByteArray::fromStdString(span.performer);
            names << name;
        }
        return names;
    }

    // One "location: reason" line for each refusal, in their order. Tests search this text for a
    // part of it, so the temporary folder's path before a name does not matter, and an empty
    // string means that nothing was refused.
    static std::string reasons(const Expansion& expansion)
    {
        std::string all;
        for (const auto& [location, why] : expansion.refusals)
            all += location.toStdString() + ": " + why.toStdString() + "\n";
        return all;
    }

    // Deleted with the fixture, after TearDown has run, so the name it cannot remove is already
    // gone when it empties the folder.
    QTemporaryDir dir;
    // Handed to each expansion and left false, so that none is broken off.
    std::atomic<bool> abort{false};
};

TEST_F(PlaylistTest, NamesAreOrderedAsPeopleReadThem)
{
    // Runs of digits compare by value: "track9" comes before "track10", although '1' sorts before
    // '9' as a byte. Letters compare without case, so "a" < "B" < "c", and where the numbers are
    // equal the rest decides: "a1" and "a01b" tie on 1, then the shorter comes first.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"2 x", "10 x"}, {"track9", "track10"}, {"a", "B"},        {"B", "c"}, {"01", "2"},        {"x2y", "x2z"},
        {"a1", "a01b"},  {"abc", "abcd"},       {"Z", "\xC3\xA9"}, {"1", "a"}, {"a2b9c", "a2b10"}, {"007", "7a"},
    };
    // Each pair is tried both ways round, since an order that held in both directions would be no
    // strict order, and sorting needs one.
    for (const auto& [before, after] : cases) {
        EXPECT_TRUE(tunebox::naturalLess(before, after)) << before << " < " << after;
        EXPECT_FALSE(tunebox::naturalLess(after, before)) << after << " !< " << before;
    }
    EXPECT_FALSE(tunebox::naturalLess("same", "same"));
    // Equal by value and case, names still have one order.
    EXPECT_NE(tunebox::naturalLess("a01", "a1"), tunebox::naturalLess("a1", "a01"));
}

TEST_F(PlaylistTest, FilesAreToldByTheirFirstBytes)
{
    // The content wins over the suffix for music: Ogg bytes named x.wav are music, text named
    // x.mp3 is not. A suffix does decide for lists and cue sheets, even with junk or nothing
    // inside, and is taken from the last part of the path only, so "dir.cue/plain" has none. Heads
    // that hold a NUL before their end are given with a length, as a plain literal would be cut
    // there.
    const struct {
        const char* name;
        QByteArray head;
        tunebox::FileKind kind;
    } cases[] = {
        {"x.txt", wavHead, tunebox::FileKind::Music},
        {"x", QByteArray("fLaC\0\0\0\x22", 8), tunebox::FileKind::Music},
        {"x.wav", QByteArray("OggS\0\x02", 6), tunebox::FileKind::Music},
        {"x.bin", "ID3\x04\x00", tunebox::FileKind::Music},
        {"x", QByteArray("\xFF\xFB\x90\x64", 4), tunebox::FileKind::Music},
        {"x.mp3", "not music", tunebox::FileKind::Unknown},
        {"x.mp3", QByteArray("\xFF\xFF\xFF\xFF", 4), tunebox::FileKind::Unknown},
        {"x.mp3", "", tunebox::FileKind::Unknown},
        {"list", "#EXTM3U\n", tunebox::FileKind::M3u},
        {"list", "\xEF\xBB\xBF#EXTM3U\n", tunebox::FileKind::M3u},
        {"list.M3U8", "song.flac\n", tunebox::FileKind::M3u},
        {"list", "[Playlist]\nFile1=a\n", tunebox::FileKind::Pls},
        {"list.pls", "junk", tunebox::FileKind::Pls},
        {"album", "REM GENRE x\nFILE \"a.flac\" WAVE\n", tunebox::FileKind::Cue},
        {"album.CUE", "", tunebox::FileKind::Cue},
        {"dir.cue/plain", "song", tunebox::FileKind::Unknown},
    };
    for (const auto& [name, head, kind] : cases)
        EXPECT_EQ(tunebox::kindOfFile(name, head), kind) << name;
}

TEST_F(PlaylistTest, AFolderYieldsItsMusicIntoSubfoldersInNaturalOrder)
{
    // The files are made in another order than the one expected, so the result cannot be right
    // merely by following their creation.
    make("10 x.wav");
    make("2 x.wav");
    make("B/1.wav");
    make("a/3.wav");
    make("a/.hidden.wav");
    make(".hidden/4.wav");
    make("no-suffix", QByteArray("fLaC\0\0\0\x22", 8));
    make("cover.jpg", "\xFF\xD8\xFF\xE0 JFIF");
    make("text.mp3", "not music");
    make("list.m3u", "2 x.wav\n");
    // A link to its own folder: followed, it would give a/loop/3.wav, a/loop/loop/3.wav and so on.
    ASSERT_EQ(symlink(".", path("a/loop").constData()), 0);
    // Opening a FIFO to read waits for a writer, and this one has none. It has to be passed over
    // by its type, before any look at its first bytes, in spite of its suffix.
    ASSERT_EQ(mkfifo(path("a/fifo.wav").constData(), 0600), 0);
    const Expansion found = expand({""});
    // Folders are sorted in among the files by name, with "a" before "B" in spite of case. "2
    // x.wav" appears once, which shows that list.m3u, lying in the same folder, is not expanded.
    EXPECT_EQ(shown(found), QByteArrayList({"2 x.wav", "10 x.wav", "a/3.wav", "B/1.wav", "no-suffix"}));
    // What a folder holds besides music is passed over without a word.
    EXPECT_EQ(reasons(found), "");
}

TEST_F(PlaylistTest, ListsYieldTheirEntriesAndSayWhyOfThoseThatCannotPlay)
{
    make("a.wav");
    make("b.flac", QByteArray("fLaC\0\0\0\x22", 8));
    make("sub/c.wav");
    make("sub/d.wav");
    make(latin1Name);
    const QByteArray a = path("a.wav");
    // Entries are resolved against the folder of the list, so "../a.wav" in sub/up.m3u is a.wav.
    // An #EXTINF title goes to the one entry after it. PLS entries follow their numbers, not their
    // lines: File1 comes first although File2 is written above it.
    const struct {
        const char* name;
        QByteArray text;
        QByteArrayList entries;
        std::vector<const char*> reasons;  // each must be said
    } cases[] = {
        {"plain.m3u", "a.wav\r\n\n  b.flac  \n# a comment\n", {"a.wav", "b.flac"}, {}},
        {"titled.m3u8",
         "#EXTM3U\n#EXTINF:123,Artist - Title\na.wav\nb.flac\n",
         {"a.wav Artist - Title/", "b.flac"},
         {}},
        {"sub/up.m3u",
         "../a.wav\nc.wav\n" + a + "\nfile://" + path("b.flac") + "\n",
         {"a.wav", "sub/c.wav", "a.wav", "b.flac"},
         {}},
        {"remote.m3u",
         "http://example.com/x.mp3\nfile://elsewhere/a.wav\nftp:x\na.wav\n",
         {"a.wav"},
         {"http://example.com/x.mp3: only local files", "file://elsewhere/a.wav: only local files",
          "ftp:x: only local files"}},
        {"folder.m3u", "sub\n", {"sub/c.wav", "sub/d.wav"}, {}},
        {"bytes.m3u", "caf\xE9.wav\n", {"caf\xE9.wav"}, {}},
        {"missing.m3u", "gone.wav\na.wav\n", {"a.wav"}, {"gone.wav: no such file"}},
        {"useless.m3u",
         "gone.wav\n",
         {},
         {"gone.wav: no such file", "useless.m3u: it holds nothing the player can play"}},
        {"device.m3u", "/dev/null\na.wav\n", {"a.wav"}, {"/dev/null: not a regular file"}},
        {"radio.pls",
         "[playlist]\nFile2=b.flac\nTitle1=First\nFile1=a.wav\nNumberOfEntries=2\nVersion=2\n",
         {"a.wav First/", "b.flac"},
         {}},
        {"self.m3u", "a.wav\nself.m3u\nb.flac\n", {"a.wav", "b.flac"}, {"self.m3u: the list names itself"}},
        {"empty.m3u", "#EXTM3U\n", {}, {"empty.m3u: it holds nothing the player can play"}},
    };
    // The lists of earlier cases stay on disk: sub/up.m3u is already in "sub" when folder.m3u
    // names that folder, and must add nothing to its two songs.
    for (const auto& [name, text, entries, said] : cases) {
        make(name, text);
        const Expansion found = expand({name});
        EXPECT_EQ(shown(found), entries) << name;
        for (const char* reason : said)
            EXPECT_NE(reasons(found).find(reason), std::string::npos) << name << ":\n" << reasons(found);
        // A case that lists no reasons must be silent. One that does may say more than it lists.
        if (said.empty()) {
            EXPECT_EQ(reasons(found), "") << name;
        }
    }
}

TEST_F(PlaylistTest, ListsThatNameEachOtherAreExpandedOnce)
{
    make("a.wav");
    // one.m3u gives a.wav and goes into two.m3u; there the name one.m3u is refused, being a list
    // still under expansion, and the a.wav after it is taken. That makes a.wav twice, and the
    // refusal does not end the list it stands in.
    make("one.m3u", "a.wav\ntwo.m3u\n");
    make("two.m3u", "one.m3u\na.wav\n");
    const Expansion found = expand({"one.m3u"});
    EXPECT_EQ(shown(found), QByteArrayList({"a.wav", "a.wav"}));
    EXPECT_NE(reasons(found).find("names itself"), std::string::npos) << reasons(found);
}

TEST_F(PlaylistTest, ACueSheetYieldsItsTracksFromIndexToIndex)
{
    make("album.flac", QByteArray("fLaC\0\0\0\x22", 8));
    make("album.mp3", QByteArray("ID3\x04\0", 5));
    // Times are minutes:seconds:frames at 75 frames a second: 01:02:03 is 62 * 75 + 3 = 4653. A
    // track runs from its INDEX 01 to the next track's, the last one to the file's end, and takes
    // the sheet's performer if it has none. In backwards.cue track 02 (375) lies before track 01
    // (750) and is dropped, so track 01 ends where track 03 starts, at 1500. In broken.cue, 61
    // seconds and 75 frames are out of range, so those indexes count as absent.
    const struct {
        const char* name;
        QByteArray text;
        QByteArrayList entries;
        std::vector<const char*> reasons;
    } cases[] = {
        {"a.cue",
         "PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"album.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
         "    INDEX 00 00:00:00\n    INDEX 01 00:00:10\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER Solo\n"
         "    INDEX 01 01:02:03\n  TRACK 03 AUDIO\n    INDEX 01 02:00:00\n",
         {"album.flac@10-4653 One/Band", "album.flac@4653-9000 Two/Solo", "album.flac@9000--1 /Band"},
         {}},
        {"backwards.cue",
         "FILE album.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n"
         "TRACK 03 AUDIO\nINDEX 01 00:20:00\n",
         {"album.flac@750-1500", "album.flac@1500--1"},
         {"track 02: its INDEX 01 (00:05:00) is not after the track's before it (00:10:00)"}},
        {"broken.cue",
         "FILE album.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:61:00\nTRACK 02 AUDIO\nINDEX 01 1:00:75\n",
         {},
         {"track 01: it has no INDEX 01", "track 02: it has no INDEX 01"}},
        {"mp3.cue",
         "FILE album.mp3 MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {},
         {"album.mp3: a cue sheet's tracks play from a WAV or FLAC file only"}},
        {"gone.cue", "FILE gone.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {}, {"gone.wav: no such file"}},
    };
    for (const auto& [name, text, entries, said] : cases) {
        make(name, text);
        const Expansion found = expand({name});
        EXPECT_EQ(shown(found), entries) << name << ":\n" << reasons(found);
        for (const char* reason : said)
            EXPECT_NE(reasons(found).find(reason), std::string::npos) << name << ":\n" << reasons(found);
    }
}

// Lists as an attacker would write them: each is expanded at once, yields what it holds of use, and
// says why it was cut.
TEST_F(PlaylistTest, HostileListsAreCutAndCostOnlyWhatTheyKeep)
{
    make("a.wav");
    ASSERT_EQ(mkfifo(path("fifo").constData(), 0600), 0);
    // Bytes that look random but are the same on every run. As 251 is prime and does not divide
    // 7919, any 251 bytes in a row hold each value from 0 to 250 once, so NULs and line ends turn
    // up throughout and no line grows past the length limit.
    QByteArray junk(256 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 251);
    QByteArray many;
    // Fifty more than the limit of 100,000 entries, so that the cut is reached.
    for (int i = 0; i < 100'050; ++i)
        many += "a.wav\n";
    // The one entry stands before the filler, which passes the 16 MiB that are read: what comes
    // before the cut must still be taken.
    QByteArray huge = "a.wav\n" + QByteArray(17 * 1024 * 1024, '#');
    const ExpansionLimits limits;
    // `said` is null where no particular reason is asked for. In nul.m3u the length of 29 keeps
    // the bytes after the NUL; the first line is refused whole, not shortened to "a.wav", and the
    // one entry comes from the second line. In longline.m3u the last long line has no line end, so
    // both ways for a line to finish are tried.
    const struct {
        const char* name;
        QByteArray text;
        qsizetype entries;
        const char* said;
    } cases[] = {
        {"junk.m3u", junk, 0, nullptr},
        {"junk.pls", "[playlist]\n" + junk, 0, nullptr},
        {"junk.cue", "FILE a.wav WAVE\n" + junk, 0, nullptr},
        {"many.m3u", many, limits.maxEntries, "only its first 100000 entries are taken"},
        {"huge.m3u", huge, 1, "only its first 16 MiB are read"},
        {"longline.m3u", QByteArray(1024 * 1024, 'x') + "\na.wav\n" + QByteArray(1024 * 1024, 'y'), 1,
         "a line longer than 8192 bytes is no entry"},
        {"nul.m3u", QByteArray("a.wav\0../../etc/passwd\na.wav\n", 29), 1, "holds a NUL byte"},
        {"fifo.m3u", "fifo\na.wav\n", 1, "fifo: not a regular file"},
        {"dev.pls", "[playlist]\nFile1=/dev/zero\nFile2=/dev/tty\nFile3=a.wav\n", 1, "not a regular file"},
        // A track past its file's end is a track until it is opened (ATrackPastItsFilesEndIsSkipped...).
        {"past.cue", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 99:59:74\n", 1, nullptr},
    };
    for (const auto& [name, text, entries, said] : cases) {
        make(name, text);
        const Expansion found = expand({name});
        const std::string all = reasons(found);
        // The reasons are cut to 2,000 characters here because a failing case could otherwise
        // flood the log.
        EXPECT_EQ(found.items.size(), entries) << name << ":\n" << all.substr(0, 2000);
        if (said) {
            EXPECT_NE(all.find(said), std::string::npos) << name << ":\n" << all.substr(0, 2000);
        }
        // However many entries fail, a list says at most so many reasons and a count of the rest.
        EXPECT_LE(found.refusals.size(), limits.maxReasonsPerList + 5) << name;
    }
    // A FIFO named directly is never opened, so nothing waits for a writer.
    const Expansion fifo = expand({"fifo"});
    // Reaching this line at all is part of the test: an expansion that opened the FIFO would still
    // be waiting.
    EXPECT_TRUE(fifo.items.isEmpty());
    EXPECT_NE(reasons(fifo).find("not a regular file"), std::string::npos);
}

// A list naming a list of many entries many times over would cost their product: the entries looked
// at in all are bounded, whatever they yield.
TEST_F(PlaylistTest, ListsThatNameEachOtherManyTimesOverAreBoundedInAll)
{
    // The 2,000 files do not exist, so no entry is ever kept and the limit on kept entries cannot
    // stop this expansion.
    QByteArray bad;
    for (int i = 0; i < 2000; ++i)
        bad += "gone" + QByteArray::number(i) + ".wav\n";
    make("bad.m3u", bad);
    // Neither list names itself, so the check for circles does not help either. Unbounded, this
    // would be 2,000 * 2,000 = 4,000,000 look-ups.
    make("outer.m3u", QByteArray("bad.m3u\n").repeated(2000));
    ExpansionLimits limits;
    // Set here so that the number in the expected message is known. At 2,000 names a pass, it is
    // used up after about 25 passes through bad.m3u.
    limits.maxVisits = 50'000;
    const Expansion found = expand({"outer.m3u"}, limits);
    EXPECT_TRUE(found.items.isEmpty());
    EXPECT_NE(reasons(found).find("outer.m3u: its folders and lists name more than 50000 entries in all"),
              std::string::npos)
        << reasons(found).substr(0, 2000);
    // The failures are bounded too: tens of thousands of missing files must not become as many
    // reasons.
    EXPECT_LE(found.refusals.size(), limits.maxReasonsPerList + 5);
}

TEST_F(PlaylistTest, ALocationOfNoKindSaysWhichKindsThePlayerTakes)
{
    make("notes.txt", "hello");
    // Two bad locations in one call: the first refusal must not keep the second from being looked
    // at. Named directly, a file of no known kind gets a reason, where a folder passes over it in
    // silence.
    const Expansion found = expand({"notes.txt", "https://example.com/x.m3u"});
    EXPECT_TRUE(found.items.isEmpty());
    EXPECT_NE(reasons(found).find("notes.txt: not a kind of file the player takes (MP3, WAV, FLAC, Ogg Vorbis and "
                                  "Opus files, and folders, M3U and PLS playlists and cue sheets)"),
              std::string::npos)
        << reasons(found);
    EXPECT_NE(reasons(found).find("only local files"), std::string::npos) << reasons(found);
}

// Not a timed test: the figures are printed for the record, and the bound only catches a hang.
TEST_F(PlaylistTest, TimeToExpandAFolderOf2000FilesAndAListOf100000Entries)
{
    for (int i = 0; i < 2000; ++i)
        make("folder/" + QByteArray::number(i) + " song.wav");
    QByteArray list;
    // Each of the 2,000 files is named 50 times, which makes 100,000 entries: exactly the default
    // limit, so nothing is cut.
    for (int i = 0; i < 100'000; ++i)
        list += "folder/" + QByteArray::number(i % 2000) + " song.wav\n";
    make("big.m3u", list);
    QElapsedTimer clock;
    clock.start();
    const Expansion folder = expand({"folder"});
    // restart() returns the time so far and starts again from zero, so the second figure holds the
    // list alone.
    const qint64 folderMs = clock.restart();
    const Expansion big = expand({"big.m3u"});
    const qint64 listMs = clock.elapsed();
    ASSERT_EQ(folder.items.size(), 2000);
    EXPECT_EQ(shown(folder).value(1), "folder/1 song.wav");
    // In byte order "10 song.wav" would come straight after "1 song.wav", at place 2; only natural
    // order has it at place 10.
    EXPECT_EQ(shown(folder).value(10), "folder/10 song.wav");
    EXPECT_EQ(big.items.size(), 100'000);
    std::cout << "[ figures  ] a folder of 2,000 files: " << folderMs << " ms; a list of 100,000 entries: " << listMs
              << " ms\n";
}

// For tests that need the player's window. They call tunebox::startUp first: window() and am1()
// dereference what they find without a check, so there must be a window by then.
class PlaylistWindowTest : public FormsFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the tests' windows rely on what it sets up.
        FormsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QByteArray path(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); }
    Mp3& window() const { return *Forms::find<Mp3>(); }
    MediaPlayer& am1() const { return *window().findChild<MediaPlayer*>(QStringLiteral("am1")); }

    QTemporaryDir dir;
};

// Four seconds of a WAV, and a cue sheet of three tracks over it: 0-1 s, 1-3 s, 3 s to the end.
TEST_F(PlaylistWindowTest, ACueSheetsTracksPlayAsEntriesOfTheirOwnWithTheirNames)
{
    writeFile(dir.filePath("album.wav"),
              wavBytes(deviceRate, 2, 4 * deviceRate, [](int f, int) { return sine(440, 8000, f, deviceRate); }));
    writeFile(dir.filePath("album.cue"),
              "PERFORMER \"The Band\"\nFILE \"album.wav\" WAVE\n"
              "TRACK 01 AUDIO\nTITLE \"First\"\nINDEX 01 00:00:00\n"
              "TRACK 02 AUDIO\nTITLE \"Second\"\nPERFORMER \"Guest\"\nINDEX 01 00:01:00\n"
              "TRACK 03 AUDIO\nTITLE \"Third\"\nINDEX 01 00:03:00\n");
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{path("album.cue")}));
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 3");
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    // The assertion on the duration guards the dereference after it, and leaves only this lambda
    // if it fails. The tolerance of 0.01 s is less than one cue frame (1/75 s, about 0.013 s), so
    // a track that is a frame too long or too short is caught.
    const auto expect = [&](const char* title, const char* artist, double seconds) {
        EXPECT_EQ(am1().tags().title, QString::fromLatin1(title));
        EXPECT_EQ(am1().tags().artist, QString::fromLatin1(artist));
        ASSERT_TRUE(am1().duration());
        EXPECT_NEAR(*am1().duration(), seconds, 0.01) << title;
    };
    expect("First", "The Band", 1.0);
    const QList<Mp3::QueueEntry> entries = window().queueEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].title, "Second");
    EXPECT_EQ(entries[1].performer, "Guest");
    ASSERT_TRUE(window().goNext());
    expect("Second", "Guest", 2.0);
    ASSERT_TRUE(window().goNext());
    // The last track has no next index to end at: its length is the file's 4 s less its start at 3
    // s. Its performer is the sheet's again, not the guest of the track before.
    expect("Third", "The Band", 1.0);
    EXPECT_FALSE(window().canGoNext());
    ASSERT_TRUE(window().goPrevious());
    expect("Second", "Guest", 2.0);
}

TEST_F(PlaylistWindowTest, ATrackPastItsFilesEndIsSkippedWithItsReason)
{
    writeFile(dir.filePath("short.wav"),
              wavBytes(deviceRate, 2, deviceRate, [](int f, int) { return sine(440, 8000, f, deviceRate); }));
    // The file lasts one second and track 02 starts at five. Expansion accepts such a track, so
    // the error comes up only when goNext tries to open it.
    writeFile(dir.filePath("short.cue"),
              "FILE short.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
              "TRACK 02 AUDIO\nINDEX 01 00:05:00\n");
    // Capturing starts before startUp, so the reason is found whether it is told on loading or on
    // the step to the next track.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{path("short.cue")}));
    // With the bad track skipped nothing is left to go to, so the step fails as a whole.
    EXPECT_FALSE(window().goNext());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("starts past the end of its file"), std::string::npos) << said;
    // The track that cannot play has left the queue; the one that plays is all of it.
    EXPECT_EQ(window().queueEntries().size(), 1);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
}

// The window hands folders and lists to its worker and returns: a list naming a FIFO that no one
// writes and a folder of 2,000 files are expanded while the window's events run.
TEST_F(PlaylistWindowTest, ExpandingDoesNotHoldTheWindow)
{
    tunebox::startUp();
    ASSERT_EQ(mkfifo(path("fifo").constData(), 0600), 0);
    QDir().mkdir(dir.filePath("many"));
    const QByteArray song = wavBytes(deviceRate, 1, 441, [](int f, int) { return sine(440, 8000, f, deviceRate); });
    for (int i = 0; i < 2000; ++i)
        writeFile(dir.filePath(QStringLiteral("many/%1.wav").arg(i)), song);
    // The FIFO comes first, so a reader that opened it would get stuck before it came to the
    // folder.
    writeFile(dir.filePath("list.m3u"), "fifo\nmany\n");
    bool finished = false;
    bool taken = false;
    int turnsWhileExpanding = 0;
    testing::internal::CaptureStderr();
    // The callback reports the end of the work. It writes to this test's locals, which is why the
    // test waits for it below.
    window().takeLocations({path("list.m3u")}, tunebox::Adding::Replace, [&](bool took, const QStringList&) {
        finished = true;
        taken = took;
    });
    // Had the window read the list itself, it would be done, or stuck on the FIFO, by now.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(window().playlistWorker().busy());
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turnsWhileExpanding; });
    // A timer of zero fires each time the event loop comes round, so its count shows whether the
    // window could handle events during the expansion.
    turn.start(0);
    // qWaitFor runs the event loop while it waits, which both the timer and the worker's answer
    // need; blocking here would let neither through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 20'000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GT(turnsWhileExpanding, 0);
    EXPECT_NE(said.find("fifo: not a regular file"), std::string::npos) << said.substr(0, 2000);
    EXPECT_TRUE(taken);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 2000");
    EXPECT_EQ(am1().fileName(), dir.filePath("many/0.wav"));
}

// Not a timed test: how long the window takes to queue a folder of 2,000 files and a list of 100,000
// entries, and the longest its events waited meanwhile, are printed for the record.
TEST_F(PlaylistWindowTest, TimeToQueueAFolderAndAListAndTheLongestTheWindowWaited)
{
    tunebox::startUp();
    QDir().mkdir(dir.filePath("many"));
    const QByteArray song = wavBytes(deviceRate, 1, 441, [](int f, int) { return sine(440, 8000, f, deviceRate); });
    for (int i = 0; i < 2000; ++i)
        writeFile(dir.filePath(QStringLiteral("many/%1.wav").arg(i)), song);
    QByteArray list;
    for (int i = 0; i < 100'000; ++i)
        list += "many/" + QByteArray::number(i % 2000) + ".wav\n";
    writeFile(dir.filePath("big.m3u"), list);
    // Each round replaces the queue, so the list's entries do not add to the folder's 2,000 and
    // the final count is 100,000.
    for (const char* name : {"many", "big.m3u"}) {
        bool finished = false;
        QElapsedTimer clock, sinceTurn;
        qint64 longestWaitMs = 0;
        QTimer turn;
        // Each firing measures the time since the one before and starts anew, so the largest value
        // is the longest stretch in which the event loop did not come round.
        QObject::connect(&turn, &QTimer::timeout,
                         [&] { longestWaitMs = std::max(longestWaitMs, sinceTurn.restart()); });
        clock.start();
        sinceTurn.start();
        turn.start(0);
        window().takeLocations({path(name)}, tunebox::Adding::Replace,
                               [&](bool, const QStringList&) { finished = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60'000));
        const qint64 totalMs = clock.elapsed();
        // Gives the timer one more chance to fire, so that the stretch in which the entries were
        // taken over and the callback ran is measured as well. The total was read before this and
        // does not include it.
        QCoreApplication::processEvents();
        std::cout << "[ figures  ] queueing " << name << " (" << window().queueEntries().size()
                  << " entries): " << totalMs << " ms; the window waited at most " << longestWaitMs << " ms\n";
    }
    EXPECT_EQ(window().queueEntries().size(), 100'000);
}

}  // namespace
