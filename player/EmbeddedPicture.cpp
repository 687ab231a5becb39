// Finding the cover in the header of a FLAC or Ogg file. Lengths come from the file, so each is checked
// against the bytes that are there and the limit before it is trusted; pictures given as URLs are left.
#include "player/EmbeddedPicture.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace tunebox {
namespace {

constexpr int flacPictureBlock = 6;
constexpr int flacCommentBlock = 4;
constexpr quint32 frontCoverType = 3;
// What a picture block may hold besides the picture: its MIME type and description.
constexpr qint64 blockOverhead = 64 * 1024;
// FLAC has at most this many metadata blocks worth looking through; real files have a handful.
constexpr int maxFlacBlocks = 1024;

// The most of a comment that is read: a base64 picture of `maxBytes`, with room for its block.
qint64 commentLimit(qint64 maxBytes)
{
    return (maxBytes + blockOverhead) / 3 * 4 + 4;
}

// Reads forward through bytes, refusing to run past their end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes(bytes) { }

    std::optional<quint32> bigEndian32() { return number(qFromBigEndian<quint32>); }
    std::optional<quint32> littleEndian32() { return number(qFromLittleEndian<quint32>); }
    std::optional<QByteArrayView> take(quint64 count)
    {
        if (count > quint64(bytes.size() - at))
            return std::nullopt;
        const QByteArrayView taken = bytes.sliced(at, qsizetype(count));
        at += qsizetype(count);
        return taken;
    }

private:
    std::optional<quint32> number(quint32 (*decode)(const void*))
    {
        const std::optional<QByteArrayView> four = take(4);
        if (!four)
            return std::nullopt;
        return decode(four->data());
    }

    QByteArrayView bytes;
    qsizetype at = 0;
};

// The best picture offered: the first front cover, else the first picture.
struct Choice {
    QByteArray picture;
    bool front = false;

    bool done() const { return front; }
    void offer(QByteArray found, bool isFront)
    {
        if (found.isEmpty() || front || (!picture.isEmpty() && !isFront))
            return;
        picture = std::move(found);
        front = isFront;
    }
};

// Vorbis comments: a vendor string, then a count of "KEY=value" fields, each with a little-endian length.
void readComments(QByteArrayView comments, qint64 maxBytes, Choice& choice)
{
    static constexpr char key[] = "METADATA_BLOCK_PICTURE=";
    constexpr qsizetype keyLength = sizeof key - 1;
    Reader in(comments);
    const std::optional<quint32> vendor = in.littleEndian32();
    if (!vendor || !in.take(*vendor))
        return;
    const std::optional<quint32> count = in.littleEndian32();
    for (quint32 i = 0; count && i < *count && !choice.done(); ++i) {
        const std::optional<quint32> length = in.littleEndian32();
        const std::optional<QByteArrayView> field = length ? in.take(*length) : std::nullopt;
        if (!field)
            return;
        if (field->size() <= keyLength || qstrnicmp(field->data(), keyLength, key, keyLength) != 0)
            continue;
        const QByteArrayView text = field->sliced(keyLength);
        if (text.size() > commentLimit(maxBytes))
            continue;
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        bool front = false;
        QByteArray picture = pictureOfBlock(*decoded, maxBytes, &front);
        choice.offer(std::move(picture), front);
    }
}

// After "fLaC", metadata blocks: a byte of the last-block flag and the type, then 24 bits of length.
QByteArray flacPicture(QIODevice& file, qint64 maxBytes)
{
    Choice choice;
    for (int blocks = 0; blocks < maxFlacBlocks && !choice.done(); ++blocks) {
        const QByteArray header = file.read(4);
        if (header.size() != 4)
            break;
        const bool last = header[0] & 0x80;
        const int type = header[0] & 0x7F;
        const qint64 length = (qint64(uchar(header[1])) << 16) | (uchar(header[2]) << 8) | uchar(header[3]);
        const bool wanted = (type == flacPictureBlock && length <= maxBytes + blockOverhead)
            || (type == flacCommentBlock && length <= commentLimit(maxBytes));
        if (wanted) {
            const QByteArray body = file.read(length);
            if (body.size() != length)
                break;
            if (type == flacPictureBlock) {
                bool front = false;
                QByteArray picture = pictureOfBlock(body, maxBytes, &front);
                choice.offer(std::move(picture), front);
            } else {
                readComments(body, maxBytes, choice);
            }
        } else if (!file.seek(file.pos() + length)) {
            break;
        }
        if (last)
            break;
    }
    return choice.picture;
}

// The comment header of an Ogg stream, without its leading signature; empty for any other packet.
QByteArrayView commentsOf(QByteArrayView packet)
{
    if (packet.startsWith("\x03vorbis"))
        return packet.sliced(7);
    if (packet.startsWith("OpusTags"))
        return packet.sliced(8);
    return {};
}

// The comment header is the second packet of the file's first stream. Pages: "OggS", version, flags,
// granule position, serial number, sequence number, checksum, then a count of segments and their
// lengths; a segment shorter than 255 bytes ends a packet.
QByteArray oggPicture(QIODevice& file, qint64 maxBytes)
{
    const qint64 limit = commentLimit(maxBytes);
    // Other streams' pages may lie between the first stream's headers, but not many.
    const qint64 readLimit = limit + 4 * 1024 * 1024;
    QByteArray packet;
    int packets = 0;
    std::optional<quint32> serial;
    while (file.pos() < readLimit) {
        const QByteArray header = file.read(27);
        if (header.size() != 27 || !header.startsWith("OggS"))
            return {};
        const quint32 pageSerial = qFromLittleEndian<quint32>(header.constData() + 14);
        const int segments = uchar(header[26]);
        const QByteArray lacing = file.read(segments);
        if (lacing.size() != segments)
            return {};
        qint64 bodySize = 0;
        for (const char lace : lacing)
            bodySize += uchar(lace);
        serial = serial.value_or(pageSerial);
        if (pageSerial != *serial) {
            if (!file.seek(file.pos() + bodySize))
                return {};
            continue;
        }
        const QByteArray body = file.read(bodySize);
        if (body.size() != bodySize)
            return {};
        qsizetype at = 0;
        for (const char lace : lacing) {
            const int size = uchar(lace);
            if (packets == 1) {
                packet.append(body.constData() + at, size);
                if (packet.size() > limit)
                    return {};
            }
            at += size;
            if (size == 255)
                continue;
            if (packets == 1) {
                Choice choice;
                readComments(commentsOf(packet), maxBytes, choice);
                return choice.picture;
            }
            ++packets;
        }
    }
    return {};
}

}  // namespace

QByteArray pictureOfBlock(QByteArrayView block, qint64 maxBytes, bool* frontCover)
{
    Reader in(block);
    const std::optional<quint32> type = in.bigEndian32();
    const std::optional<quint32> mimeLength = in.bigEndian32();
    const std::optional<QByteArrayView> mime = mimeLength ? in.take(*mimeLength) : std::nullopt;
    // "-->" gives a URL instead of the picture: nothing outside the file is fetched.
    if (!type || !mime || *mime == "-->")
        return {};
    const std::optional<quint32> descriptionLength = in.bigEndian32();
    if (!descriptionLength || !in.take(*descriptionLength))
        return {};
    // Width, height, colour depth and the number of colours.
    for (int i = 0; i < 4; ++i)
        if (!in.bigEndian32())
            return {};
    const std::optional<quint32> dataLength = in.bigEndian32();
    if (!dataLength || *dataLength == 0 || qint64(*dataLength) > maxBytes)
        return {};
    const std::optional<QByteArrayView> data = in.take(*dataLength);
    if (!data)
        return {};
    if (frontCover)
        *frontCover = *type == frontCoverType;
    return data->toByteArray();
}

QByteArray embeddedPicture(QIODevice& file, qint64 maxBytes)
{
    const QByteArray magic = file.peek(4);
    if (magic == "fLaC") {
        file.skip(4);
        return flacPicture(file, maxBytes);
    }
    if (magic == "OggS")
        return oggPicture(file, maxBytes);
    return {};
}

QByteArray embeddedPicture(const QString& path, qint64 maxBytes)
{
    // Opened without waiting, and only if it is a regular file: a pipe put in its place holds nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat seen { };
    QFile file;
    if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return embeddedPicture(file, maxBytes);
}

}  // namespace tunebox
