#include "engine/CircularBuffer.h"

#include <algorithm>
#include <utility>

namespace quolt::mirova::engine {

CircularBuffer::CircularBuffer(std::size_t channels, std::size_t capacity)
{
    rings_.reserve(channels);
    for (std::size_t c = 0; c < channels; ++c)
        rings_.emplace_back(capacity);
}

void CircularBuffer::pushBack(const float* const* channels, std::size_t count) noexcept
{
    for (std::size_t c = 0; c < rings_.size(); ++c) {
        auto& ring = rings_[c];
        if (ring.capacity() == 0)
            continue;
        // Only the last `capacity` samples can survive; room for them comes from the oldest.
        const std::size_t skip = count > ring.capacity() ? count - ring.capacity() : 0;
        const std::size_t n = count - skip;
        const std::size_t free = ring.capacity() - ring.size();
        if (n > free)
            ring.erase_begin(n - free);
        ring.insert(ring.end(), channels[c] + skip, channels[c] + count);
    }
}

void CircularBuffer::popFront(float* const* channels, std::size_t count) noexcept
{
    for (std::size_t c = 0; c < rings_.size(); ++c) {
        auto& ring = rings_[c];
        const std::size_t n = std::min(count, ring.size());
        // The ring's two contiguous pieces, oldest first.
        const auto one = ring.array_one();
        const std::size_t first = std::min(n, one.second);
        std::copy_n(one.first, first, channels[c]);
        std::copy_n(ring.array_two().first, n - first, channels[c] + first);
        ring.erase_begin(n);
    }
}

std::size_t CircularBuffer::getCurrentSize() const noexcept
{
    return rings_.empty() ? 0 : rings_.front().size();
}

CircularBufferManager::CircularBufferManager(std::size_t channels, std::size_t blockSize,
                                             ProcessFunction processFunction)
    : blockSize_(blockSize),
      input_(channels, 2 * blockSize),
      output_(channels, 2 * blockSize),
      work_(channels, std::vector<float>(blockSize, 0.0f)),
      workPointers_(channels),
      offsetPointers_(channels),
      processFunction_(std::move(processFunction))
{
    for (std::size_t c = 0; c < channels; ++c)
        workPointers_[c] = work_[c].data();
    // The initial N zeros of the output FIFO are the adapter's latency.
    output_.pushBack(workPointers_.data(), blockSize_);
}

void CircularBufferManager::process(float** channels, std::size_t count, bool bypass) noexcept
{
    if (blockSize_ == 0)
        return;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t chunk = std::min(blockSize_, count - done);
        for (std::size_t c = 0; c < offsetPointers_.size(); ++c)
            offsetPointers_[c] = channels[c] + done;
        processChunk(offsetPointers_.data(), chunk, bypass);
        done += chunk;
    }
}

void CircularBufferManager::processChunk(float** channels, std::size_t count, bool bypass) noexcept
{
    input_.pushBack(channels, count);
    if (input_.getCurrentSize() >= blockSize_) {
        input_.popFront(workPointers_.data(), blockSize_);
        if (!bypass && processFunction_)
            processFunction_(workPointers_.data(), blockSize_);
        output_.pushBack(workPointers_.data(), blockSize_);
    }
    output_.popFront(channels, count);
}

}  // namespace quolt::mirova::engine
