#pragma once
// Files and recordings for the media component's tests: WAV bytes made to order, the MP3 fixtures,
// and what SDL's disk driver wrote while something played.
#include "tests/common/WavHeader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int deviceRate = 44100;
constexpr double pi = 3.14159265358979323846;

using SampleFunction = std::function<std::int16_t(int frame, int channel)>;

inline QByteArray wavBytes(int rate, int channels, int frames, const SampleFunction& sample)
{
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const std::int16_t value = sample(frame, channel);
            data.append(char(value & 0xFF));
            data.append(char((value >> 8) & 0xFF));
        }
    }
    return wavHeader(quint32(rate), quint16(channels), quint32(data.size())) + data;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QString fixture(const char* name)
{
    return QString::fromStdString((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string());
}

inline std::int16_t sine(double hz, double amplitude, int frame, int rate)
{
    return std::int16_t(std::lround(amplitude * std::sin(2.0 * pi * hz * frame / rate)));
}

// Polls until the condition holds; the audio thread moves the position meanwhile.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `play`, whose player opens its device on SDL's disk driver, and returns the interleaved samples
// the device received, the silence before and after included. The dummy driver is back when it returns.
inline std::vector<std::int16_t> recordDevice(const QString& output, int msPerBuffer, const std::function<void()>& play)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    // 1 ms per 2048-frame buffer is about 46 times faster than real time, 46 ms is real time.
    qputenv("SDL_DISKAUDIODELAY", QByteArray::number(msPerBuffer));
    play();
    qputenv("SDL_AUDIODRIVER", "dummy");
    qunsetenv("SDL_DISKAUDIOFILE");
    qunsetenv("SDL_DISKAUDIODELAY");
    QFile raw(output);
    if (!raw.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the disk driver wrote nothing";
        return {};
    }
    const QByteArray bytes = raw.readAll();
    std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

}  // namespace
