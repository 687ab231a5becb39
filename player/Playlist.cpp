// Expanding folders, playlists and cue sheets into queue entries, on the names' bytes. Nothing here
// opens a file that is not regular (a FIFO or a device is told by stat before any open, and opened
// without blocking in any case), and lists are read a chunk at a time through a bounded reader, so a
// hostile list costs time and memory in proportion to the entries it yields.
#include "player/Playlist.h"

#include "player/CueSheet.h"
#include "player/Locations.h"
#include "player/PlaylistReader.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <utility>

namespace tunebox {
namespace {

// Enough of a file's start to tell every kind the player takes.
constexpr qsizetype headBytes = 64;

const QString unknownKind = QStringLiteral(
    "not a kind of file the player takes (MP3, WAV, FLAC, Ogg Vorbis and Opus files, and folders, M3U and PLS "
    "playlists and cue sheets)");

using FileId = std::pair<dev_t, ino_t>;

// An MPEG audio frame header at the very start: sync, a version, a layer, a bitrate and a rate that exist.
bool startsWithMpegFrame(const QByteArray& head)
{
    if (head.size() < 4)
        return false;
    const auto b1 = static_cast<unsigned char>(head[1]);
    const auto b2 = static_cast<unsigned char>(head[2]);
    return static_cast<unsigned char>(head[0]) == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != 1
        && ((b1 >> 1) & 3) != 0 && (b2 >> 4) != 15 && (b2 >> 4) != 0 && ((b2 >> 2) & 3) != 3;
}

bool isCueKeyword(const QByteArray& word)
{
    static const QByteArrayList words = {"REM", "FILE", "PERFORMER", "TITLE", "CATALOG", "CDTEXTFILE", "SONGWRITER"};
    return words.contains(word.toUpper());
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

class Expander {
public:
    Expander(const std::atomic<bool>& abort, const ExpansionLimits& limits) : abort(abort), limits(limits) { }

    void location(const QByteArray& given)
    {
        QString why;
        const QByteArray path = localFile(given, &why);
        if (path.isEmpty()) {
            refuse(given, why);
            return;
        }
        const qsizetype items = out.items.size();
        entry(given, path, 0, {});
        if (visited >= limits.maxVisits && !saidVisits) {
            saidVisits = true;
            refuse(given,
                   QStringLiteral("its folders and lists name more than %1 entries in all; the rest are left out")
                       .arg(limits.maxVisits));
        }
        // A folder or a list that yields nothing says so, after the reasons of its entries if any.
        const bool saidOfItself = !out.refusals.isEmpty() && out.refusals.last().location == given;
        if (out.items.size() == items && !saidOfItself && !abort)
            refuse(given, QStringLiteral("it holds nothing the player can play"));
    }

    Expansion out;

private:
    bool full() const
    {
        return out.items.size() >= limits.maxEntries || visited >= limits.maxVisits
            || abort.load(std::memory_order_relaxed);
    }

    // Counts an entry looked at, kept or not: lists that name each other many times over cost no more
    // than this bound, however few entries they yield.
    void visit() { ++visited; }

    void refuse(const QByteArray& location, const QString& why) { out.refusals.append({location, why}); }

    void add(const QByteArray& path, const FileSpan& span)
    {
        if (out.items.size() < limits.maxEntries) {
            out.items.append({path, span});
        } else if (!saidFull) {
            saidFull = true;
            refuse(path,
                   QStringLiteral("the queue takes at most %1 entries at once; the rest are left out")
                       .arg(limits.maxEntries));
        }
    }

    // The kind of the regular file `path` by its first bytes; false, with the reason, when it cannot be read.
    bool kindOf(const QByteArray& path, FileKind& kind, QString& why)
    {
        const Descriptor file(openRegular(path, why));
        if (file.fd < 0)
            return false;
        char head[headBytes];
        ssize_t got;
        do
            got = ::read(file.fd, head, sizeof head);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            why = errnoText(errno);
            return false;
        }
        kind = kindOfFile(path, QByteArray(head, got));
        return true;
    }

    // A location named directly or by a list: music joins, folders and lists expand. `span` carries the
    // title a list gives the entry.
    void entry(const QByteArray& shown, const QByteArray& path, int depth, const FileSpan& span)
    {
        if (full())
            return;
        struct stat info { };
        if (stat(path.constData(), &info) != 0) {
            refuse(shown, errnoText(errno));
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            folder(shown, path, depth, info);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            refuse(shown, QStringLiteral("not a regular file (a device, a FIFO or a socket)"));
            return;
        }
        // A file named as music is taken at its word: its decoder tells it when it opens. Reading every
        // entry's first bytes would cost a list of 100,000 entries as many opens.
        if (hasMusicSuffix(path)) {
            add(path, span);
            return;
        }
        FileKind kind;
        QString why;
        if (!kindOf(path, kind, why)) {
            refuse(shown, why);
            return;
        }
        switch (kind) {
        case FileKind::Music:
            add(path, span);
            return;
        case FileKind::M3u:
        case FileKind::Pls:
        case FileKind::Cue:
            if (depth >= limits.maxDepth) {
                refuse(shown, QStringLiteral("lists inside lists go no deeper than %1").arg(limits.maxDepth));
                return;
            }
            if (std::find(open.begin(), open.end(), FileId{info.st_dev, info.st_ino}) != open.end()) {
                refuse(shown, QStringLiteral("the list names itself, or a list that names it: it plays once"));
                return;
            }
            open.push_back({info.st_dev, info.st_ino});
            if (kind == FileKind::Cue)
                cue(shown, path);
            else
                list(shown, path, kind, depth);
            open.pop_back();
            return;
        case FileKind::Unknown:
            refuse(shown, unknownKind);
            return;
        }
    }

    // A folder's music files, into its subfolders, in natural order of their names. Hidden names are
    // passed over, and a folder inside itself (through a link) is not gone into again.
    void folder(const QByteArray& shown, const QByteArray& path, int depth, const struct stat& info)
    {
        const FileId id{info.st_dev, info.st_ino};
        if (depth >= limits.maxDepth || std::find(open.begin(), open.end(), id) != open.end())
            return;
        DIR* dir = opendir(path.constData());
        if (!dir) {
            refuse(shown, errnoText(errno));
            return;
        }
        QByteArrayList names;
        while (const dirent* child = readdir(dir)) {
            if (child->d_name[0] != '.')
                names << QByteArray(child->d_name);
            if (abort.load(std::memory_order_relaxed))
                break;
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), naturalLess);
        open.push_back(id);
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        for (const QByteArray& name : names) {
            if (full())
                break;
            visit();
            const QByteArray child = prefix + name;
            struct stat childInfo { };
            if (stat(child.constData(), &childInfo) != 0)
                continue;
            if (S_ISDIR(childInfo.st_mode)) {
                folder(child, child, depth + 1, childInfo);
                continue;
            }
            FileKind kind;
            QString why;
            // Only music joins from a folder: a list or a cover beside the songs is no entry.
            if (S_ISREG(childInfo.st_mode) && kindOf(child, kind, why) && kind == FileKind::Music)
                add(child, {});
        }
        open.pop_back();
    }

    // The path a list's entry names: relative to the list's folder, absolute, or a file: URI.
    QByteArray entryPath(const QByteArray& base, const QByteArray& text, QString& why)
    {
        if (text.contains('\0')) {
            why = QStringLiteral("the entry holds a NUL byte");
            return {};
        }
        QByteArray path = text;
        if (looksLikeUri(text)) {
            path = fileOfUriBytes(text, &why);
            if (path.isEmpty()) {
                if (!text.startsWith("file:") && !text.startsWith("FILE:"))
                    why = QStringLiteral("only local files can be played");
                return {};
            }
        } else if (!text.startsWith('/')) {
            path = base + '/' + text;
        }
        if (path.size() >= PATH_MAX) {
            why = QStringLiteral("the entry names a path longer than PATH_MAX (%1 bytes)").arg(PATH_MAX);
            return {};
        }
        // Latin-1 keeps each byte, and cleaning looks at '/' and '.' alone.
        return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
    }

    // Says why each of the first entries of a list cannot play, and counts the rest.
    struct ListTally {
        qsizetype refused = 0;
        qsizetype entries = 0;
    };

    void listEntry(const QByteArray& listPath, const QByteArray& text, int depth, const FileSpan& span,
                   ListTally& tally)
    {
        visit();
        const qsizetype said = out.refusals.size();
        QString why;
        const QByteArray path = entryPath(folderOf(listPath), text, why);
        if (path.isEmpty())
            refuse(text, why);
        else
            entry(text, path, depth + 1, span);
        const qsizetype added = out.refusals.size() - said;
        if (added == 0)
            return;
        tally.refused += added;
        if (tally.refused > limits.maxReasonsPerList)
            out.refusals.resize(said);
    }

    void endList(const QByteArray& shown, const LineReader& reader, const ListTally& tally, bool cutEntries)
    {
        if (tally.refused > limits.maxReasonsPerList)
            refuse(shown,
                   QStringLiteral("%1 more of its entries cannot be played")
                       .arg(tally.refused - limits.maxReasonsPerList));
        if (reader.failed())
            refuse(shown, QStringLiteral("it could not be read to its end"));
        if (reader.cut())
            refuse(shown, QStringLiteral("only its first %1 MiB are read").arg(limits.maxListBytes / (1024 * 1024)));
        if (cutEntries)
            refuse(shown, QStringLiteral("only its first %1 entries are taken").arg(limits.maxEntries));
    }

    void list(const QByteArray& shown, const QByteArray& path, FileKind kind, int depth)
    {
        QString why;
        const Descriptor file(openRegular(path, why));
        if (file.fd < 0) {
            refuse(shown, why);
            return;
        }
        LineReader reader(file.fd, limits);
        ListTally tally;
        bool cutEntries = false;
        QByteArray line;
        bool overlong = false;
        if (kind == FileKind::M3u) {
            FileSpan names;
            while (!abort && reader.next(line, overlong)) {
                line = line.trimmed();
                if (line.startsWith("\xEF\xBB\xBF"))
                    line = line.mid(3);
                if (overlong) {
                    refuse(shown, QStringLiteral("a line longer than %1 bytes is no entry").arg(limits.maxLineBytes));
                    continue;
                }
                if (line.isEmpty())
                    continue;
                if (line.startsWith('#')) {
                    if (line.startsWith("#EXTINF:") && line.contains(','))
                        names.title = textOf(line.mid(line.indexOf(',') + 1).trimmed()).toStdString();
                    continue;
                }
                if (++tally.entries > limits.maxEntries || out.items.size() >= limits.maxEntries) {
                    cutEntries = true;
                    break;
                }
                listEntry(path, line, depth, names, tally);
                names = {};
            }
        } else {
            // PLS numbers its entries, which may come in any order; each keeps the last it is given.
            std::map<qint64, std::pair<QByteArray, std::string>> entries;
            while (reader.next(line, overlong) && !abort) {
                if (overlong)
                    continue;
                line = line.trimmed();
                const qsizetype equals = line.indexOf('=');
                if (equals < 0)
                    continue;
                const QByteArray key = line.left(equals).trimmed().toLower();
                const bool isFile = key.startsWith("file"), isTitle = key.startsWith("title");
                if (!isFile && !isTitle)
                    continue;
                bool ok = false;
                const qint64 number = key.mid(isFile ? 4 : 5).toLongLong(&ok);
                if (!ok)
                    continue;
                if (!entries.contains(number) && qsizetype(entries.size()) >= limits.maxEntries) {
                    cutEntries = true;
                    continue;
                }
                auto& [file, title] = entries[number];
                if (isFile)
                    file = line.mid(equals + 1).trimmed();
                else
                    title = textOf(line.mid(equals + 1).trimmed()).toStdString();
            }
            for (const auto& [number, entry] : entries) {
                if (full())
                    break;
                if (entry.first.isEmpty())
                    continue;
                FileSpan names;
                names.title = entry.second;
                listEntry(path, entry.first, depth, names, tally);
            }
        }
        endList(shown, reader, tally, cutEntries);
    }

    // A cue sheet: one entry per track, from its INDEX 01 to the next track's in the same file.
    void cue(const QByteArray& shown, const QByteArray& path)
    {
        QString why;
        const Descriptor file(openRegular(path, why));
        if (file.fd < 0) {
            refuse(shown, why);
            return;
        }
        LineReader reader(file.fd, limits);
        CueSheet sheet = readCueSheet(reader, limits.maxEntries, abort);
        // Each file the sheet names, as written, to its path; "" for one that cannot play, said once.
        std::map<QByteArray, QByteArray> files;
        for (CueTrack& track : sheet.tracks) {
            auto [known, added] = files.try_emplace(track.file);
            if (added && !track.file.isEmpty()) {
                known->second = entryPath(folderOf(path), track.file, why);
                if (known->second.isEmpty() || !cueFileTakes(known->second, why)) {
                    refuse(known->second.isEmpty() ? track.file : known->second, why);
                    known->second.clear();
                }
            }
            track.file = known->second;
        }
        const std::vector<CueTrack>& tracks = sheet.tracks;
        for (size_t i = 0; i < tracks.size() && !full(); ++i) {
            const CueTrack& track = tracks[i];
            const QByteArray named = shown + " track " + track.number;
            if (track.file.isEmpty())
                continue;
            const qint64 previous = i > 0 && tracks[i - 1].file == track.file ? tracks[i - 1].start : -1;
            if (track.start < 0) {
                refuse(named, QStringLiteral("it has no INDEX 01 of the form mm:ss:ff"));
                continue;
            }
            if (track.start <= previous) {
                refuse(named,
                       QStringLiteral("its INDEX 01 (%1) is not after the track's before it (%2)")
                           .arg(cueTimeText(track.start), cueTimeText(previous)));
                continue;
            }
            FileSpan span{track.start, -1, track.title, track.performer};
            // The track runs to the next one of its file that starts later, or to the file's end.
            for (size_t j = i + 1; j < tracks.size() && tracks[j].file == track.file; ++j) {
                if (tracks[j].start > track.start) {
                    span.endCue = tracks[j].start;
                    break;
                }
            }
            add(track.file, span);
        }
        endList(shown, reader, {}, sheet.cut);
    }

    // A cue sheet plays parts of a WAV or FLAC file: formats whose frames are counted exactly.
    bool cueFileTakes(const QByteArray& path, QString& why)
    {
        struct stat info { };
        if (stat(path.constData(), &info) != 0) {
            why = errnoText(errno);
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            why = QStringLiteral("not a regular file (a device, a FIFO or a socket)");
            return false;
        }
        const Descriptor file(openRegular(path, why));
        if (file.fd < 0)
            return false;
        char head[12] = {};
        const ssize_t got = ::read(file.fd, head, sizeof head);
        const QByteArray start(head, std::max<ssize_t>(got, 0));
        if (kindOfFile({}, start) != FileKind::Music || !(start.startsWith("fLaC") || start.mid(8, 4) == "WAVE")) {
            why = QStringLiteral("a cue sheet's tracks play from a WAV or FLAC file only");
            return false;
        }
        return true;
    }

    const std::atomic<bool>& abort;
    const ExpansionLimits& limits;
    std::vector<FileId> open;  // the folders and lists being expanded, outermost first
    bool saidFull = false, saidVisits = false;
    qsizetype visited = 0;
};

}  // namespace

FileKind kindOfFile(const QByteArray& name, const QByteArray& head)
{
    const bool riff =
        (head.startsWith("RIFF") || head.startsWith("RIFX") || head.startsWith("RF64")) && head.mid(8, 4) == "WAVE";
    if (riff || head.startsWith("fLaC") || head.startsWith("OggS") || head.startsWith("ID3"))
        return FileKind::Music;
    QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    text = text.trimmed();
    if (text.startsWith("#EXTM3U"))
        return FileKind::M3u;
    if (text.toLower().startsWith("[playlist]"))
        return FileKind::Pls;
    const QByteArray base = name.mid(name.lastIndexOf('/') + 1);
    const qsizetype dot = base.lastIndexOf('.');
    const QByteArray suffix = dot > 0 ? base.mid(dot + 1).toLower() : QByteArray();
    if (suffix == "m3u" || suffix == "m3u8")
        return FileKind::M3u;
    if (suffix == "pls")
        return FileKind::Pls;
    if (suffix == "cue")
        return FileKind::Cue;
    qsizetype space = 0;
    while (space < text.size() && text[space] != ' ' && text[space] != '\t' && text[space] != '\n')
        ++space;
    if (isCueKeyword(text.left(space)))
        return FileKind::Cue;
    return startsWithMpegFrame(head) ? FileKind::Music : FileKind::Unknown;
}

bool naturalLess(const QByteArray& a, const QByteArray& b)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Compared by value without converting: leading zeros off, then the longer run is larger.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int order = std::memcmp(a.constData() + si, b.constData() + sj, size_t(ei - si));
            if (order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = fold(a[i]), cb = fold(b[j]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b;
}

Expansion expandLocations(const QByteArrayList& locations, const std::atomic<bool>& abort,
                          const ExpansionLimits& limits)
{
    Expander expander(abort, limits);
    for (const QByteArray& location : locations) {
        if (abort)
            break;
        expander.location(location);
    }
    return std::move(expander.out);
}

}  // namespace tunebox
