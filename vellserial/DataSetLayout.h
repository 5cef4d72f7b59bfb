#pragma once

#include <cstddef>
#include <vector>

// What a data set and the engine that reads it agree on: the HRIR set's name in hrir.dat, the
// longest responses the engine convolves, the direction stored for the LFE and the listener
// orientations of a room grid. The loudspeaker positions a data set covers are those of the
// embedded speaker setups.
namespace quolt::vellserial {

inline constexpr const char* hrirSetName = "Quolt";

// Longest direct response (HRIR) and room part (PBRIR) the engine convolves, in seconds; a data
// set's responses are no longer.
inline constexpr double directIrSeconds = 0.072;
inline constexpr double roomIrSeconds = 0.372;
// The same in samples at a rate.
inline constexpr std::size_t directIrCapacity(double sampleRate) { return static_cast<std::size_t>(directIrSeconds * sampleRate); }
inline constexpr std::size_t roomIrCapacity(double sampleRate) { return static_cast<std::size_t>(roomIrSeconds * sampleRate); }

// The LFE has no direction of its own: its direct sound and its room part are those of this one.
inline constexpr float lfeAzimuth = 0.0f;
inline constexpr float lfeElevation = -30.0f;

// Listener-orientation keys of a room grid of this step, in degrees: 0, step, 2 step, ... written
// in (-180, 180]. None for a step that is not positive.
inline std::vector<int> orientationKeys(int step)
{
    std::vector<int> keys;
    for (int sum = 0; step > 0 && sum < 360; sum += step)
        keys.push_back(sum <= 180 ? sum : sum - 360);
    return keys;
}

} // namespace quolt::vellserial
