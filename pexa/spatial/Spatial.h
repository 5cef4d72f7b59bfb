#pragma once

// Stateless spatial helpers; allocation-free and safe from any thread. Angles in degrees.

#include <cmath>
#include <concepts>
#include <cstddef>

#include "talm/Coordinates.h"

namespace quolt::pexa {

// Wraps an angle in degrees into (-180, 180].
template <std::floating_point T>
T wrapAngle(T degrees)
{
    T r = std::fmod(degrees, T(360));
    if (r <= T(-180))
        r += T(360);
    else if (r > T(180))
        r -= T(360);
    return r;
}

// Direction (azimuth, elevation; the distance is taken as 1) as seen from a head turned by
// yaw, then pitch, then roll. Each angle is wrapped into (-180, 180] first.
talm::Spherical<float> rotatePolar(float azimuth, float elevation, const talm::Ypr<float>& rotation);

// Listener frame: x right, y up, z front.
talm::Spherical<float> cartesianToPolar(const talm::Cartesian<float>& position);
talm::Cartesian<float> polarToCartesian(const talm::Spherical<float>& position);

// Linear gains over the source distance in metres.
float directDistanceToGain(float distanceM);
float reflectionDistanceToGain(float distanceM);
float reverbDistanceToGain(float distanceM);

// Reverberation time (samples) after an extra level change of levelChangeDb over lengthSamples.
// A zero time gives 0, a zero length leaves the time unchanged, and a level that no longer
// decays gives the largest representable time.
std::size_t calculateRt60(std::size_t reverbTimeSamples, std::size_t lengthSamples, float levelChangeDb);

} // namespace quolt::pexa
