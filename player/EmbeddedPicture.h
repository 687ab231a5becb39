#pragma once
// The cover a FLAC or Ogg file carries, which libsndfile does not read: a FLAC PICTURE metadata block,
// or a METADATA_BLOCK_PICTURE comment (a base64 FLAC picture block) in FLAC's comment block or in the
// comment header of an Ogg Vorbis or Opus stream. Only the file's header is read, and every length in
// it is checked against the bytes there and the limit before anything is kept.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace tunebox {

// The front cover, else the first picture, as the file holds it; empty for a file of another kind, a
// file without one, one larger than `maxBytes`, a picture given as a URL, or a header that is damaged.
QByteArray embeddedPicture(QIODevice& file, qint64 maxBytes);
QByteArray embeddedPicture(const QString& path, qint64 maxBytes);

// The picture of one FLAC picture block (big-endian fields: type, MIME type, description, size,
// colours, then the data), or empty when the block is damaged or the data larger than `maxBytes`.
// `frontCover` says whether the block calls it the front cover.
QByteArray pictureOfBlock(QByteArrayView block, qint64 maxBytes, bool* frontCover = nullptr);

}  // namespace tunebox
