#pragma once

// Planar multichannel buffers over owned or borrowed memory, and non-owning channel views.
// Construction and setSize allocate (internal memory only); every other operation is
// allocation-free and safe on the audio thread.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "talm/Units.h"

namespace talm {

using units::Samples;

// Part of a channel: [start, end); an end of 0 selects up to the end of the channel.
struct SampleRange {
    Samples start{};
    Samples end{};
};

// 64-byte aligned allocator so that channels start on cache lines and suit vector loads.
template <typename T>
struct AlignedAllocator {
    using value_type = T;
    static constexpr std::size_t alignment = 64;

    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = ((n * sizeof(T) + alignment - 1) / alignment) * alignment;
        void* p = std::aligned_alloc(alignment, bytes == 0 ? alignment : bytes);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    template <typename U>
    bool operator==(const AlignedAllocator<U>&) const { return true; }
};

template <typename T>
class IAudioBufferMemory {
public:
    virtual ~IAudioBufferMemory() = default;
    // One pointer per channel, or null when there are no channels.
    virtual T** getMemoryBlockData() = 0;
    virtual void setSize(std::size_t channels, Samples samples) = 0;
};

// One contiguous zero-initialised block; channel i starts at i * (block length / channels).
template <typename T>
class InternalAudioBufferMemory final : public IAudioBufferMemory<T> {
public:
    InternalAudioBufferMemory(std::size_t channels, Samples samples) { setSize(channels, samples); }

    T** getMemoryBlockData() override { return pointers_.empty() ? nullptr : pointers_.data(); }

    // Reallocates and zeroes everything; old contents are not kept.
    void setSize(std::size_t channels, Samples samples) override
    {
        block_.assign(channels * samples.count(), T(0));
        pointers_.assign(channels, nullptr);
        constructMemoryBlock();
    }

    void constructMemoryBlock()
    {
        const std::size_t length = getNoSamplesPerChannel();
        for (std::size_t i = 0; i < pointers_.size(); ++i)
            pointers_[i] = block_.data() + i * length;
    }

    std::size_t getNoChannels() const { return pointers_.size(); }
    std::size_t getNoSamplesPerChannel() const { return pointers_.empty() ? 0 : block_.size() / pointers_.size(); }

private:
    std::vector<T, AlignedAllocator<T>> block_;
    std::vector<T*> pointers_;
};

// Records a caller's pointer array; owns nothing.
template <typename T>
class ExternalAudioBufferMemory final : public IAudioBufferMemory<T> {
public:
    ExternalAudioBufferMemory(T** channelPointers, std::size_t channels, Samples samples)
        : pointers_(channelPointers), channels_(channels), samples_(samples)
    {}

    T** getMemoryBlockData() override { return pointers_; }

    void setSize(std::size_t, Samples) override
    {
        throw std::runtime_error("setSize can be used only for internally allocated memory");
    }

private:
    T** pointers_;
    std::size_t channels_;
    Samples samples_;
};

// Non-owning view of one channel; valid while its buffer lives and is not resized.
template <typename T>
class ChannelView {
public:
    ChannelView() = default;
    ChannelView(T* data, std::size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }

    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    const T* cbegin() const { return data_; }
    const T* cend() const { return data_ + size_; }

    void fill(T value) { std::fill(begin(), end(), value); }

    void applyGain(T gain)
    {
        for (std::size_t i = 0; i < size_; ++i)
            data_[i] *= gain;
    }

    // Divides by the magnitude of the largest sample (first one on a tie); silence is left alone.
    void normalize()
    {
        T peak = T(0);
        for (std::size_t i = 0; i < size_; ++i)
            peak = std::max(peak, static_cast<T>(std::abs(data_[i])));
        if (peak != T(0))
            applyGain(T(1) / peak);
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

template <typename T>
class AudioBuffer {
public:
    using Channel = ChannelView<T>;

    // Internal memory, all samples 0.
    AudioBuffer(std::size_t channels, Samples samples)
        : memory_(std::make_unique<InternalAudioBufferMemory<T>>(channels, samples))
    {
        refresh(channels, samples);
    }

    // Wraps the caller's pointer array and samples, which must outlive the buffer.
    AudioBuffer(T** channelPointers, std::size_t channels, Samples samples)
        : memory_(std::make_unique<ExternalAudioBufferMemory<T>>(channelPointers, channels, samples))
    {
        refresh(channels, samples);
    }

    // Keeps its own copy of the pointer list; the samples stay the caller's.
    AudioBuffer(std::initializer_list<T*> channelPointers, Samples samples) : pointerStore_(channelPointers)
    {
        memory_ = std::make_unique<ExternalAudioBufferMemory<T>>(pointerStore_.data(), pointerStore_.size(), samples);
        refresh(pointerStore_.size(), samples);
    }

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    std::size_t channelCount() const { return channelCount_; }
    Samples sampleCountPerChannel() const { return samplesPerChannel_; }
    std::size_t length() const { return samplesPerChannel_.count(); }

    T* operator[](std::size_t channel) { return channelPointers_[channel]; }
    const T* operator[](std::size_t channel) const { return channelPointers_[channel]; }
    T** data() { return channelPointers_; }
    const T* const* data() const { return channelPointers_; }

    // Empty view for a channel out of range, start >= end, or start beyond the channel.
    Channel getChannel(std::size_t channel, SampleRange range = {})
    {
        const std::size_t len = length();
        if (channel >= channelCount_)
            return {};
        const std::size_t start = range.start.count();
        const std::size_t end = (range.end.count() == 0 || range.end.count() > len) ? len : range.end.count();
        if (start >= end || start >= len)
            return {};
        return Channel(channelPointers_[channel] + start, end - start);
    }

    void clear() { fill(T(0)); }

    void fill(T value)
    {
        for (std::size_t c = 0; c < channelCount_; ++c)
            std::fill(channelPointers_[c], channelPointers_[c] + length(), value);
    }

    void applyGain(T gain)
    {
        const std::size_t len = length();
        for (std::size_t c = 0; c < channelCount_; ++c) {
            T* p = channelPointers_[c];
            for (std::size_t i = 0; i < len; ++i)
                p[i] *= gain;
        }
    }

    AudioBuffer& operator*=(units::level::Amplitude<T> amplitude) { applyGain(amplitude.value()); return *this; }
    AudioBuffer& operator*=(units::level::Db<T> db) { applyGain(units::level::Amplitude<T>(db).value()); return *this; }

    // Sums over min(channel counts) x min(lengths); the rest is untouched.
    void add(const AudioBuffer& other)
    {
        const std::size_t channels = std::min(channelCount_, other.channelCount_);
        const std::size_t len = std::min(length(), other.length());
        for (std::size_t c = 0; c < channels; ++c) {
            T* dst = channelPointers_[c];
            const T* src = other.channelPointers_[c];
            for (std::size_t i = 0; i < len; ++i)
                dst[i] += src[i];
        }
    }

    // Copies min(channel counts) channels of min(lengths) samples.
    void copy(const AudioBuffer& other)
    {
        const std::size_t channels = std::min(channelCount_, other.channelCount_);
        const std::size_t len = std::min(length(), other.length());
        for (std::size_t c = 0; c < channels; ++c)
            std::copy_n(other.channelPointers_[c], len, channelPointers_[c]);
    }

    void copy(const Channel& view, std::size_t dstChannel)
    {
        std::copy_n(view.begin(), std::min(view.size(), length()), channelPointers_[dstChannel]);
    }

    // Copies this buffer's length from the source channel; the source must hold enough samples.
    void copy(const AudioBuffer& other, std::size_t srcChannel, std::size_t dstChannel)
    {
        std::copy_n(other.channelPointers_[srcChannel], length(), channelPointers_[dstChannel]);
    }

    void copy(const AudioBuffer& other, Samples offset, std::size_t srcChannel, std::size_t dstChannel)
    {
        std::copy_n(other.channelPointers_[srcChannel] + offset.count(), length(), channelPointers_[dstChannel]);
    }

    // count must not exceed this buffer's length.
    void copy(const T* const* source, std::size_t sourceChannels, Samples count)
    {
        const std::size_t channels = std::min(channelCount_, sourceChannels);
        for (std::size_t c = 0; c < channels; ++c)
            std::copy_n(source[c], count.count(), channelPointers_[c]);
    }

    // Writes view * gain and zeroes the rest of the destination channel.
    void copyWithGain(const Channel& view, std::size_t dstChannel, T gain)
    {
        const std::size_t len = length();
        const std::size_t n = std::min(view.size(), len);
        T* dst = channelPointers_[dstChannel];
        const T* src = view.begin();
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = src[i] * gain;
        std::fill(dst + n, dst + len, T(0));
    }

    // Adds view * gain into a valid destination channel.
    void merge(const Channel& view, std::size_t dstChannel, T gain)
    {
        const std::size_t n = std::min(view.size(), length());
        T* dst = channelPointers_[dstChannel];
        const T* src = view.begin();
        for (std::size_t i = 0; i < n; ++i)
            dst[i] += src[i] * gain;
    }

    // Index into the buffer read as interleaved frames.
    T& interleavedAccess(Samples index)
    {
        return channelPointers_[index.count() % channelCount_][index.count() / channelCount_];
    }

    void deinterleave(const T* interleaved, std::size_t channels, Samples frames)
    {
        for (std::size_t f = 0; f < frames.count(); ++f)
            for (std::size_t c = 0; c < channels; ++c)
                channelPointers_[c][f] = interleaved[f * channels + c];
    }

    void normalize()
    {
        for (std::size_t c = 0; c < channelCount_; ++c)
            getChannel(c).normalize();
    }

    // Internal memory only: reallocates and zeroes; external memory throws std::runtime_error.
    // Kept out of line: inlined next to a constructor, GCC speculatively devirtualises to the
    // internal memory and warns about that unreachable path.
    [[gnu::noinline]] void setSize(std::size_t channels, Samples samples)
    {
        memory_->setSize(channels, samples);
        refresh(channels, samples);
    }

private:
    void refresh(std::size_t channels, Samples samples)
    {
        channelCount_ = channels;
        samplesPerChannel_ = samples;
        channelPointers_ = memory_->getMemoryBlockData();
    }

    std::size_t channelCount_ = 0;
    Samples samplesPerChannel_{};
    T** channelPointers_ = nullptr;
    std::vector<T*> pointerStore_;
    std::unique_ptr<IAudioBufferMemory<T>> memory_;
};

struct BufferOperation {
    // out = a * b sample by sample; out may alias a or b.
    template <typename T>
    static void multiply(const AudioBuffer<T>& a, const AudioBuffer<T>& b, AudioBuffer<T>& out)
    {
        if (a.channelCount() != b.channelCount() || a.channelCount() != out.channelCount())
            throw std::invalid_argument("Buffers must have the same number of channels");
        if (a.sampleCountPerChannel() != b.sampleCountPerChannel()
            || a.sampleCountPerChannel() != out.sampleCountPerChannel())
            throw std::invalid_argument("Buffers must have the same number of samples");
        const std::size_t len = a.length();
        for (std::size_t c = 0; c < a.channelCount(); ++c) {
            const T* pa = a[c];
            const T* pb = b[c];
            T* po = out[c];
            for (std::size_t i = 0; i < len; ++i)
                po[i] = pa[i] * pb[i];
        }
    }
};

} // namespace talm
