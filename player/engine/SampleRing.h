#pragma once
// The decode-ahead buffer between the engine's worker thread (the only writer) and SDL's audio callback
// (the only reader): a fixed ring of blocks handed over through two atomic counters, so neither side
// ever waits for the other. Each block carries the seek it belongs to and the device frame it starts
// at, which is how the callback drops what a seek made stale and knows the exact play position.

#include <atomic>
#include <cstdint>
#include <vector>

namespace tunebox {

struct SampleBlock {
    std::uint32_t seek = 0;  // the seek serial the worker decoded it for
    std::int64_t start = 0;  // device frame of its first sample
    int frames = 0;
    bool last = false;  // the file ends after it
    std::vector<std::int16_t> samples;
};

class SampleRing {
public:
    static constexpr int blockCount = 16;
    static constexpr int blockFrames = 2048;

    explicit SampleRing(int channels)
    {
        for (SampleBlock& block : blocks_)
            block.samples.resize(std::size_t(blockFrames) * channels);
    }

    // Writer side: the block to fill next, or null while the ring is full; then publish() it.
    SampleBlock* writable()
    {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= blockCount)
            return nullptr;
        return &blocks_[head % blockCount];
    }
    void publish() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Reader side: the oldest published block, or null while the ring is empty; then release() it.
    SampleBlock* readable()
    {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return nullptr;
        return &blocks_[tail % blockCount];
    }
    void release() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    SampleBlock blocks_[blockCount];
    std::atomic<std::uint64_t> head_{0};
    std::atomic<std::uint64_t> tail_{0};
};

}  // namespace tunebox
