#pragma once

// Linear gain ramps for clickless mute, solo, ambience and master-gain changes.
// Construction is allocation-free too; process() is real-time safe.

#include <cstddef>
#include <cstdint>

#include "pexa/IInPlaceChannelProcessor.h"
#include "talm/SmoothValue.h"

namespace quolt::pexa {

class RampGenerator : public IInPlaceChannelProcessor {
public:
    // Ramp length = trunc(double(float(ms) / 1000) * sampleRate); negative durations give no ramp.
    RampGenerator(std::int64_t durationMs, int sampleRate, float initialValue);

    // Starts a ramp of the full length from the current value; with length 0 it jumps.
    void setDestinationValue(float target) { value_ = target; }

    // Overwrites the channel with the gain curve.
    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(float* output, std::size_t count);

    float getCurrentValue() const { return value_; }
    float getTargetValue() const { return value_.getTarget(); }
    std::uint64_t getRampLength() const { return value_.getRampLength(); }

    static std::uint64_t rampLength(std::int64_t durationMs, int sampleRate);

private:
    talm::SmoothValue<float> value_;
};

} // namespace quolt::pexa
