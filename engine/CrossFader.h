#pragma once
// Blends two multichannel signals sample by sample with a linear ramp weight:
// out = (1 - g) * a + g * b. Allocates at construction only; process runs on
// the audio thread.

#include "engine/render/Dsp.h"

#include <cstddef>
#include <vector>

namespace quolt::mirova::engine {

class CrossFader {
public:
    CrossFader(std::size_t channels, std::size_t bufferSize, long long rampMs, int sampleRate);
    ~CrossFader();

    CrossFader(const CrossFader&) = delete;
    CrossFader& operator=(const CrossFader&) = delete;

    // Ramp target 1 (toward b) or 0 (toward a); a reversal restarts from the
    // current weight.
    void fade(bool toSecond) noexcept;
    // count <= bufferSize.
    void process(const float* const* a, const float* const* b, float* const* out, std::size_t count) noexcept;

private:
    std::size_t channelCount_;
    std::vector<float> fadeBuffer_;
    px_ramp_handle ramp_;
};

}  // namespace quolt::mirova::engine
