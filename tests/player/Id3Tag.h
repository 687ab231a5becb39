#pragma once
// MP3 files tagged to order: ID3v2.4 frames, and an MP3's frames under a tag made of them.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace id3 {

inline QByteArray syncsafe(quint32 size)
{
    return QByteArray(1, char(size >> 21 & 0x7F)) + char(size >> 14 & 0x7F) + char(size >> 7 & 0x7F)
        + char(size & 0x7F);
}

inline QByteArray frame(const char* id, const QByteArray& body)
{
    return QByteArray(id) + syncsafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

// A text frame in UTF-8.
inline QByteArray textFrame(const char* id, const QString& text)
{
    return frame(id, '\3' + text.toUtf8());
}

// The MP3 at `path` with its own tag replaced by one of `frames` (a second tag would replace the first);
// empty when it cannot be read.
inline QByteArray retagged(const QString& path, const QByteArray& frames)
{
    QFile audio(path);
    if (!audio.open(QIODevice::ReadOnly))
        return {};
    QByteArray sound = audio.readAll();
    if (sound.startsWith("ID3")) {
        quint32 size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (quint8(sound[i]) & 0x7F);
        sound.remove(0, qsizetype(10 + size));
    }
    return QByteArray("ID3\4\0\0", 6) + syncsafe(quint32(frames.size())) + frames + sound;
}

}  // namespace id3
