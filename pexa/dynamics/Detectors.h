#pragma once

// Level detectors for meters. Construction is allocation-free too; process() is real-time safe.

#include <cstddef>

#include "pexa/IInPlaceChannelProcessor.h"

namespace quolt::pexa {

// Holds the largest magnitude for holdLength samples, then drops to the current magnitude in one step.
class PeakDetector : public IInPlaceChannelProcessor {
public:
    explicit PeakDetector(std::size_t holdLength) : holdLength_(holdLength) {}

    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(const float* samples, std::size_t count);
    float getPeak() const { return peak_; }

private:
    float peak_ = 0.0f;
    std::size_t holdLength_;
    std::size_t sinceCapture_ = 0;
};

// RMS over consecutive, non-overlapping windows of N samples; reports the last complete window.
class RmsDetector : public IInPlaceChannelProcessor {
public:
    explicit RmsDetector(std::size_t windowLength) : windowLength_(windowLength) {}

    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(const float* samples, std::size_t count);
    float getRms() const { return rms_; }

private:
    std::size_t windowLength_;
    std::size_t inWindow_ = 0;
    float sumOfSquares_ = 0.0f;
    float rms_ = 0.0f;
};

} // namespace quolt::pexa
