#pragma once
// Fixed-block adapter between host blocks of any size and the engine's
// internal block of N samples. Everything is allocated in the constructors;
// pushBack, popFront and process only copy samples (audio thread).

#include <boost/circular_buffer.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace quolt::mirova::engine {

// One ring per channel. Appending to a full ring drops the oldest samples.
class CircularBuffer {
public:
    CircularBuffer(std::size_t channels, std::size_t capacity);

    void pushBack(const float* const* channels, std::size_t count) noexcept;
    // Moves the count oldest samples of every ring into channels; the caller
    // guarantees that every ring holds at least count samples.
    void popFront(float* const* channels, std::size_t count) noexcept;
    std::size_t getCurrentSize() const noexcept;

private:
    std::vector<boost::circular_buffer<float>> rings_;
};

// Serves host blocks from an output FIFO that starts with N zeros, so every
// sample leaves exactly N samples after it entered. The process function
// renders one internal block of N samples in place.
class CircularBufferManager {
public:
    using ProcessFunction = std::function<void(float**, std::size_t)>;

    CircularBufferManager(std::size_t channels, std::size_t blockSize, ProcessFunction processFunction);

    // Audio thread. Host blocks larger than N are split, so every complete
    // internal block is processed. With bypass the delay stays N and the
    // process function is not called.
    void process(float** channels, std::size_t count, bool bypass) noexcept;

    std::size_t getBlockSize() const noexcept { return blockSize_; }

private:
    void processChunk(float** channels, std::size_t count, bool bypass) noexcept;

    std::size_t blockSize_;
    CircularBuffer input_;
    CircularBuffer output_;
    std::vector<std::vector<float>> work_;
    std::vector<float*> workPointers_;
    std::vector<float*> offsetPointers_;
    ProcessFunction processFunction_;
};

}  // namespace quolt::mirova::engine
