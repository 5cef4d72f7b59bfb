#pragma once

// Integer delay lines. The ring buffer is allocated at construction; process() is real-time safe.

#include <cstddef>
#include <vector>

#include "pexa/IInPlaceChannelProcessor.h"

namespace quolt::pexa {

// Fixed delay; a delay change jumps without interpolation on the next sample.
class DelayProcessor : public IInPlaceChannelProcessor {
public:
    // Delays beyond the maximum are clamped to it.
    DelayProcessor(std::size_t maximumDelay, std::size_t delaySamples);

    void setDelaySamples(std::size_t delaySamples);
    std::size_t getDelaySamples() const { return delay_; }

    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(float* samples, std::size_t count);

private:
    std::vector<float> ring_;
    std::size_t delay_;
    std::size_t write_ = 0;
};

// Per-sample delay: the integer part of each delay value, clamped to 0 ... maximum.
class VarDelayProcessor {
public:
    explicit VarDelayProcessor(std::size_t maximumDelay) : ring_(maximumDelay + 1, 0.0f) {}

    void process(float* samples, const float* delaySamples, std::size_t count);

private:
    void processConstant(float* samples, std::size_t delay, std::size_t count);

    std::vector<float> ring_;
    std::size_t write_ = 0;
};

} // namespace quolt::pexa
