#pragma once

// Loudness as listeners hear it: K-weighting (a high shelf for the head's acoustic effect and
// a high-pass below about 40 Hz) and gated integrated loudness in LUFS, for level matching and
// calibration. Construction and integratedLoudness() allocate; KWeightingFilter::process() does
// not and may run on the audio thread.

#include <cstddef>
#include <span>
#include <vector>

namespace quolt::pexa {

// The two K-weighting stages for one channel at any sample rate, in double precision.
class KWeightingFilter {
public:
    explicit KWeightingFilter(double sampleRate);

    double process(double x)
    {
        double y = x;
        for (auto& s : stages_) {
            const double out = s.b0 * y + s.z1;
            s.z1 = s.b1 * y - s.a1 * out + s.z2;
            s.z2 = s.b2 * y - s.a2 * out;
            y = out;
        }
        return y;
    }
    void reset();

private:
    struct Stage {
        double b0, b1, b2, a1, a2;
        double z1 = 0.0;
        double z2 = 0.0;
    };
    Stage stages_[2];
};

inline constexpr double silenceLufs = -200.0;

// Gated integrated loudness of channels played together (every channel weighs 1): 400 ms blocks
// overlapping by 75 %, an absolute gate at -70 LUFS and a relative gate 10 LU below the loudness
// of the blocks above it. Channels of unequal length count up to the shortest. Returns
// silenceLufs when no block passes the gates (silence, or shorter than one block).
double integratedLoudness(const std::vector<std::span<const float>>& channels, double sampleRate);

} // namespace quolt::pexa
