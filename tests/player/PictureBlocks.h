#pragma once
// Embedded pictures as FLAC and Ogg files hold them, built here for tests: FLAC picture blocks, Vorbis
// comments that carry one in base64, FLAC metadata blocks and Ogg pages around them.

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace pictures {

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A FLAC picture block's body: type (3 is the front cover), MIME type, description, size, data.
inline QByteArray pictureBlock(quint32 type, const QByteArray& data, const QByteArray& mime = "image/png")
{
    return bigEndian32(type) + bigEndian32(quint32(mime.size())) + mime + bigEndian32(5) + "Cover" + bigEndian32(4)
        + bigEndian32(4) + bigEndian32(24) + bigEndian32(0) + bigEndian32(quint32(data.size())) + data;
}

// Vorbis comments: the vendor, then each "KEY=value" field with its length.
inline QByteArray comments(const QList<QByteArray>& fields)
{
    QByteArray bytes = littleEndian32(6) + "tester" + littleEndian32(quint32(fields.size()));
    for (const QByteArray& field : fields)
        bytes += littleEndian32(quint32(field.size())) + field;
    return bytes;
}

inline QByteArray pictureComment(const QByteArray& block)
{
    return "METADATA_BLOCK_PICTURE=" + block.toBase64();
}

// A FLAC metadata block: the last-block flag with the type, 24 bits of length, the body.
inline QByteArray flacBlock(int type, const QByteArray& body, bool last)
{
    const auto length = quint32(body.size());
    QByteArray header(4, '\0');
    header[0] = char((last ? 0x80 : 0) | type);
    header[1] = char(length >> 16);
    header[2] = char(length >> 8);
    header[3] = char(length);
    return header + body;
}

// A FLAC file's bytes with `block` put in as the first block after STREAMINFO, which must be first.
inline QByteArray withFlacBlock(const QByteArray& flac, int type, const QByteArray& body)
{
    if (!flac.startsWith("fLaC") || flac.size() < 8 + 34)
        return {};
    QByteArray streamInfo = flac.mid(4, 4 + 34);
    const bool wasLast = streamInfo[0] & 0x80;
    streamInfo[0] = char(streamInfo[0] & 0x7F);
    return "fLaC" + streamInfo + flacBlock(type, body, wasLast) + flac.mid(4 + 4 + 34);
}

// Ogg pages of one stream holding `packets`, split as a muxer splits them: at most 255 segments a page,
// a packet of n bytes in n / 255 full segments and one shorter. The checksum is left at zero.
inline QByteArray oggPages(const QList<QByteArray>& packets, quint32 serial, int segmentsPerPage = 255)
{
    QByteArray lacing, body, out;
    quint32 sequence = 0;
    bool continued = false;
    const auto flush = [&](bool nextContinues) {
        out += "OggS";
        out += char(0);
        out += char((continued ? 1 : 0) | (sequence == 0 ? 2 : 0));
        out += QByteArray(8, '\0');
        out += littleEndian32(serial) + littleEndian32(sequence++) + littleEndian32(0);
        out += char(lacing.size());
        out += lacing + body;
        lacing.clear();
        body.clear();
        continued = nextContinues;
    };
    for (const QByteArray& packet : packets) {
        qsizetype at = 0;
        for (;;) {
            const qsizetype size = std::min<qsizetype>(255, packet.size() - at);
            lacing += char(size);
            body += packet.mid(at, size);
            at += size;
            const bool ends = size < 255;
            if (lacing.size() == segmentsPerPage)
                flush(!ends);
            if (ends)
                break;
        }
    }
    if (!lacing.isEmpty())
        flush(false);
    return out;
}

}  // namespace pictures
