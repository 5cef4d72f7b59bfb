/*
 * Implements the spatial helpers. It rotates a unit direction, converts between the listener's
 * Cartesian frame and polar degrees, applies three distance-to-gain laws and adjusts a
 * reverberation time for an added level change.
 */
#include "pexa/spatial/Spatial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quolt::pexa {

talm::Spherical<float> rotatePolar(float azimuth, float elevation, const talm::Ypr<float>& rotation)
{
    // Each angle is wrapped before it builds the rotation. For example, a yaw of 540 gives fmod
    // 180, which stays 180 because the upper bound is inclusive.
    const talm::Ypr<float> wrapped{wrapAngle(rotation.yaw), wrapAngle(rotation.pitch), wrapAngle(rotation.roll)};
    talm::Spherical<float> point(azimuth, elevation, 1.0f);
    point.rotate(talm::yprToRotation(wrapped));
    return point;
}

talm::Spherical<float> cartesianToPolar(const talm::Cartesian<float>& p)
{
    // Azimuth is atan2(x, z), so +z ahead reads 0 and +x to the right reads 90. Elevation compares
    // y with the horizontal distance hypot(x, z), and the third value is the full Euclidean
    // length.
    return {talm::radiansToDegrees(std::atan2(p.x, p.z)), talm::radiansToDegrees(std::atan2(p.y, std::hypot(p.x, p.z))),
            std::hypot(std::hypot(p.x, p.y), p.z)};
}

talm::Cartesian<float> polarToCartesian(const talm::Spherical<float>& position)
{
    return talm::Cartesian<float>(position);
}

namespace {
// Linear fade from 1 at 7 m to 0 at 33 m.
float farFade(float d) { return std::max(0.0f, 1.0f - (d - 7.0f) / 26.0f); }
} // namespace

float directDistanceToGain(float d)
{
    if (d < 0.0f)
        return 1.0f;
    // Power-law falloff: at d = 0 the gain is 1/(0.7^0.75 + 0.3265), about 0.92. Beyond 7 m,
    // farFade scales it further, down to 0 at 33 m.
    const float gain = 1.0f / (std::pow(0.7f + d, 0.75f) + 0.3265f);
    return d > 7.0f ? gain * farFade(d) : gain;
}

float reflectionDistanceToGain(float d) { return d <= 7.0f ? 1.0f : farFade(d); }

float reverbDistanceToGain(float d)
{
    if (d <= 15.0f)
        return 1.0f;
    if (d > 40.0f)
        return 0.0f;
    // Worked value at d = 30: the numerator is 0.5 * 1 = 0.5 and the denominator is 4 - 1.5 + 1.75
    // = 4.25, giving about 0.118. At 40 the numerator term reaches 0.
    return std::max(0.0f, 0.5f * (1.0f - (d - 30.0f) / 10.0f) / ((d / 15.0f) * (d / 15.0f) - d / 20.0f + 1.75f));
}

std::size_t calculateRt60(std::size_t reverbTimeSamples, std::size_t lengthSamples, float levelChangeDb)
{
    if (reverbTimeSamples == 0)
        return 0;
    if (lengthSamples == 0)
        return reverbTimeSamples;
    // The decay rate in dB per sample is the original -60/T plus the extra change spread over the
    // length. For T = 1000 and -60 dB over 1000 samples, the slope is -0.12, so the result is 500.
    const float slope = levelChangeDb / static_cast<float>(lengthSamples) - 60.0f / static_cast<float>(reverbTimeSamples);
    // Written as !(slope < 0) so that a NaN slope also takes the largest-time branch.
    if (!(slope < 0.0f))
        return std::numeric_limits<std::size_t>::max();
    const float time = std::round(-60.0f / slope);
    if (time >= static_cast<float>(std::numeric_limits<std::size_t>::max()))
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(time);
}

} // namespace quolt::pexa
