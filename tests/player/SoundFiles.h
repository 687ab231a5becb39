#pragma once
// FLAC, Ogg Vorbis and Ogg Opus files made to order for the player's tests, written by libsndfile with
// Vorbis comments: a known number of frames of a sound that never repeats, so that where a seek lands
// shows in the samples.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <ogg/ogg.h>
#include <sndfile.h>

#include <cstring>
#include <string>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct SoundFileTags {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* genre = nullptr;
    const char* trackNumber = nullptr;
};

// A rising tone with a little noise, left and right apart.
inline std::vector<std::int16_t> neverRepeating(int rate, int channels, std::int64_t frames)
{
    std::vector<std::int16_t> samples(std::size_t(frames * channels));
    std::uint32_t noise = 12345;
    double phase = 0;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        phase += 2 * 3.14159265358979 * (200.0 + 3000.0 * double(frame) / double(frames)) / rate;
        for (int channel = 0; channel < channels; ++channel) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 9000 * std::sin(phase + channel) + double(int(noise >> 20) - 2048);
            samples[std::size_t(frame * channels + channel)] = std::int16_t(std::lround(value));
        }
    }
    return samples;
}

// `format` is SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS or
// SF_FORMAT_OGG | SF_FORMAT_OPUS. Returns whether the whole file was written.
inline bool writeSoundFile(const QString& path, int format, int rate, int channels, std::int64_t frames,
                           const SoundFileTags& tags = {})
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    const std::pair<int, const char*> texts[] = {{SF_STR_TITLE, tags.title},
                                                 {SF_STR_ARTIST, tags.artist},
                                                 {SF_STR_ALBUM, tags.album},
                                                 {SF_STR_GENRE, tags.genre},
                                                 {SF_STR_TRACKNUMBER, tags.trackNumber}};
    for (const auto& [which, text] : texts) {
        if (text)
            sf_set_string(out, which, text);
    }
    const std::vector<std::int16_t> samples = neverRepeating(rate, channels, frames);
    const sf_count_t written = sf_writef_short(out, samples.data(), frames);
    sf_close(out);
    return written == frames;
}

// An Ogg page's checksum: CRC-32 with the polynomial 0x04C11DB7, unreflected, over the page with its
// checksum field zero.
inline void resealPage(QByteArray& bytes, qsizetype page)
{
    const int segments = static_cast<unsigned char>(bytes[page + 26]);
    qsizetype size = 27 + segments;
    for (int i = 0; i < segments; ++i)
        size += static_cast<unsigned char>(bytes[page + 27 + i]);
    for (int i = 22; i < 26; ++i)
        bytes[page + i] = 0;
    std::uint32_t crc = 0;
    for (qsizetype i = page; i < page + size && i < bytes.size(); ++i) {
        crc ^= std::uint32_t(static_cast<unsigned char>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        bytes[page + 22 + i] = char(crc >> (8 * i));
}

// An Ogg Vorbis or Opus file as libsndfile wrote it, with its comments replaced by a TITLE of
// `titleBytes` bytes (more than libsndfile writes); its pages after the headers are renumbered to
// follow on. Empty when the file's headers cannot be read.
inline QByteArray withTitleOf(const QByteArray& ogg, qsizetype titleBytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
    std::memcpy(buffer, ogg.constData(), std::size_t(ogg.size()));
    ogg_sync_wrote(&sync, long(ogg.size()));
    ogg_stream_state in{};
    std::vector<QByteArray> packets;
    std::vector<QByteArray> rest;
    int serial = 0;
    std::size_t needed = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(page.header), page.header_len)
            + QByteArray(reinterpret_cast<const char*>(page.body), page.body_len);
        if (packets.empty() && needed == 0) {
            serial = ogg_page_serialno(&page);
            ogg_stream_init(&in, serial);
        }
        if (needed > 0 && packets.size() >= needed) {
            rest.push_back(bytes);
            continue;
        }
        ogg_stream_pagein(&in, &page);
        for (ogg_packet packet; ogg_stream_packetout(&in, &packet) == 1;)
            packets.push_back(QByteArray(reinterpret_cast<const char*>(packet.packet), packet.bytes));
        if (!packets.empty())
            needed = packets[0].startsWith("\x01vorbis") ? 3 : 2;
    }
    ogg_stream_clear(&in);
    ogg_sync_clear(&sync);
    if (needed == 0 || packets.size() < needed)
        return {};
    const bool vorbis = needed == 3;
    auto u32 = [](quint32 v) {
        const char bytes[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    QByteArray comment = vorbis ? QByteArray("\x03vorbis") : QByteArray("OpusTags");
    comment += u32(4) + "test" + u32(1) + u32(quint32(6 + titleBytes)) + "TITLE=" + QByteArray(titleBytes, 't');
    if (vorbis)
        comment += '\1';
    packets[1] = comment;
    packets.resize(needed);

    ogg_stream_state out;
    ogg_stream_init(&out, serial);
    QByteArray result;
    auto flush = [&] {
        for (ogg_page made; ogg_stream_flush(&out, &made) != 0;)
            result += QByteArray(reinterpret_cast<const char*>(made.header), made.header_len)
                + QByteArray(reinterpret_cast<const char*>(made.body), made.body_len);
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(packets[i].data());
        packet.bytes = long(packets[i].size());
        packet.b_o_s = i == 0;
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&out, &packet);
        if (i == 0 || i + 1 == packets.size())
            flush();
    }
    auto sequence = quint32(out.pageno);
    ogg_stream_clear(&out);
    for (QByteArray bytes : rest) {
        std::memcpy(bytes.data() + 18, &sequence, 4);
        ++sequence;
        ogg_page made{};
        made.header = reinterpret_cast<unsigned char*>(bytes.data());
        made.header_len = 27 + static_cast<unsigned char>(bytes[26]);
        made.body = made.header + made.header_len;
        made.body_len = long(bytes.size()) - made.header_len;
        ogg_page_checksum_set(&made);
        result += bytes;
    }
    return result;
}

}  // namespace
