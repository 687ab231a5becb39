// The covers FLAC and Ogg files carry, found in their headers: a FLAC picture block, a base64 picture
// in a Vorbis comment of FLAC, Ogg Vorbis or Opus; the front cover before any other; and nothing from
// a damaged header, a picture over the limit, or one given as a URL.
#include "player/EmbeddedPicture.h"
#include "tests/player/PictureBlocks.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace pictures;

namespace {

// The over-limit case below holds 65,537 bytes and the last one exactly 65,536.
constexpr qint64 limit = 64 * 1024;
// Starts with the PNG signature. At 108 bytes against 83 for `back`, a mix-up of the two fails the
// comparison.
const QByteArray cover = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'c');
const QByteArray back = QByteArray("\xff\xd8\xff", 3) + QByteArray(80, 'b');

// `bytes` is taken by value because QBuffer works on a non-const array, which has to outlive the
// read.
QByteArray pictureIn(QByteArray bytes, qint64 maxBytes = limit)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return tunebox::embeddedPicture(buffer, maxBytes);
}

// The zeroed stream info block is flagged as last only when `blocks` is empty, so a caller must
// flag the last of its own blocks.
QByteArray flac(const QList<QByteArray>& blocks)
{
    QByteArray bytes = "fLaC" + flacBlock(0, QByteArray(34, '\0'), blocks.isEmpty());
    for (qsizetype i = 0; i < blocks.size(); ++i)
        bytes += blocks[i];
    // These bytes stand where the audio would begin. A reader that runs past the last block finds
    // data here instead of the file's end.
    return bytes + QByteArray(64, '\xff');
}

// 255 is the most segments an Ogg page can hold. Passing 1 leaves at most 255 bytes on a page, so
// a longer comment header has to be joined from several.
QByteArray ogg(const QByteArray& commentHeader, int segmentsPerPage = 255)
{
    const QByteArray identification = "\x01vorbis" + QByteArray(23, '\0');
    return oggPages({identification, commentHeader, "\x05vorbis setup"}, 7, segmentsPerPage);
}

TEST(EmbeddedPicture, IsFoundInEveryPlaceAFlacOrOggFileKeepsIt)
{
    // The padding case uses picture type 0, so a picture need not be marked as a front cover to be
    // found. The Opus case writes its key in lower case, as comment names ignore case.
    const struct {
        const char* where;
        QByteArray file;
    } cases[] = {
        {"FLAC picture block", flac({flacBlock(6, pictureBlock(3, cover), true)})},
        {"FLAC comment", flac({flacBlock(4, comments({"TITLE=x", pictureComment(pictureBlock(3, cover))}), true)})},
        {"FLAC, after a padding block",
         flac({flacBlock(1, QByteArray(5000, '\0'), false), flacBlock(6, pictureBlock(0, cover), true)})},
        {"Ogg Vorbis", ogg("\x03vorbis" + comments({"ARTIST=y", pictureComment(pictureBlock(3, cover))}) + "\x01")},
        {"Ogg Vorbis over many pages", ogg("\x03vorbis" + comments({pictureComment(pictureBlock(3, cover))}), 1)},
        {"Ogg Opus",
         oggPages({"OpusHead" + QByteArray(11, '\1'),
                   "OpusTags" + comments({"metadata_block_picture=" + pictureBlock(3, cover).toBase64()})},
                  9)},
    };
    for (const auto& [where, file] : cases)
        EXPECT_EQ(pictureIn(file), cover) << where;
}

TEST(EmbeddedPicture, TheFrontCoverComesBeforeAnyOtherPicture)
{
    // The other picture stands first, so taking the first one found would return `back`.
    EXPECT_EQ(pictureIn(flac({flacBlock(6, pictureBlock(4, back), false), flacBlock(6, pictureBlock(3, cover), true)})),
              cover);
    EXPECT_EQ(pictureIn(flac({flacBlock(6, pictureBlock(4, back), true)})), back);
    EXPECT_EQ(
        pictureIn(ogg("\x03vorbis"
                      + comments({pictureComment(pictureBlock(5, back)), pictureComment(pictureBlock(3, cover))}))),
        cover);
}

TEST(EmbeddedPicture, ADamagedOversizedOrLinkedPictureIsNone)
{
    QByteArray claimsMore = pictureBlock(3, cover);
    // The length field still says 108 while 107 bytes are left in the block.
    claimsMore.chop(1);
    QByteArray hugeMime = pictureBlock(3, cover);
    // The MIME length follows the four-byte picture type. As a signed number this value is -16,
    // and added to an offset in 32 bits it can wrap round to a small one.
    hugeMime.replace(4, 4, bigEndian32(0xFFFFFFF0));
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"data longer than the block", flac({flacBlock(6, claimsMore, true)})},
        {"a MIME type longer than the block", flac({flacBlock(6, hugeMime, true)})},
        {"a picture over the limit", flac({flacBlock(6, pictureBlock(3, QByteArray(limit + 1, 'x')), true)})},
        {"a link", flac({flacBlock(6, pictureBlock(3, "https://example.com/a.png", "-->"), true)})},
        {"base64 that is not", flac({flacBlock(4, comments({"METADATA_BLOCK_PICTURE=@@@@"}), true)})},
        {"a comment count past the block",
         flac({flacBlock(4, littleEndian32(0) + littleEndian32(1000) + littleEndian32(3) + "A=b", true)})},
        {"a block cut short", flac({}).left(20) + flacBlock(6, pictureBlock(3, cover), true).left(30)},
        {"an Ogg page cut short", ogg("\x03vorbis" + comments({pictureComment(pictureBlock(3, cover))})).left(80)},
        {"an Ogg comment that is not one", ogg("\x07" + comments({pictureComment(pictureBlock(3, cover))}))},
        {"an MP3", QByteArray("ID3\x04\0\0\0\0\0\0", 10) + pictureBlock(3, cover)},
        {"nothing", QByteArray()},
    };
    for (const auto& [what, file] : cases)
        EXPECT_TRUE(pictureIn(file).isEmpty()) << what;
    // At the limit exactly, it is kept.
    const QByteArray atLimit(limit, 'x');
    // The limit counts the image data alone, since the block around it, with its type and length
    // fields, is larger than 65,536 bytes.
    EXPECT_EQ(pictureIn(flac({flacBlock(6, pictureBlock(3, atLimit), true)})), atLimit);
}

}  // namespace
