#pragma once
// The 44 bytes that open a plain WAV file, for tests that write their own sound files, including ones
// whose header lies about its sizes or its rate.
#include <QByteArray>
#include <QtEndian>
#include <optional>

enum class WavSamples : quint16 { Integer = 1, Float = 3 };

// `dataBytes` is what the header claims, whatever follows it; the RIFF size follows from it unless given.
inline QByteArray wavHeader(quint32 rate, quint16 channels, quint32 dataBytes, quint16 bitsPerSample = 16,
                            WavSamples samples = WavSamples::Integer, std::optional<quint32> riffBytes = std::nullopt)
{
    QByteArray bytes;
    auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    const quint16 blockAlign = quint16(channels * bitsPerSample / 8);
    bytes.append("RIFF");
    u32(riffBytes.value_or(36 + dataBytes));
    bytes.append("WAVEfmt ");
    u32(16);
    u16(quint16(samples));
    u16(channels);
    u32(rate);
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bitsPerSample);
    bytes.append("data");
    u32(dataBytes);
    return bytes;
}

// A WAV whose first format chunk says 1 Hz, 8 channels and 8 bits, followed by a sane one (22.05 kHz
// mono, 16 bits) and `dataBytes` of sound (548 bytes in all): a reader that checks one and plays by the
// other sizes its buffers by a rate no recording has, for a sound that lasts a minute at 1 Hz.
inline QByteArray wavWithTwoFormats(quint32 dataBytes = 480)
{
    const QByteArray sane = wavHeader(22050, 1, dataBytes);
    QByteArray bytes = wavHeader(1, 8, dataBytes, 8).left(36) + sane.mid(12, 24) + sane.mid(36, 8)
        + QByteArray(int(dataBytes), '\x10');
    const quint32 riff = qToLittleEndian(quint32(bytes.size() - 8));
    bytes.replace(4, 4, reinterpret_cast<const char*>(&riff), 4);
    return bytes;
}
