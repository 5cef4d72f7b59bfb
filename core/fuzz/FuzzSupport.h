#pragma once

// What every decoded orientation must satisfy, whatever the input: a finite rotation matrix
// (orthonormal, not a reflection) and angles in their documented ranges. A violation aborts, which
// libFuzzer reports as a crash with its input.

#include "core/HeadOrientation.h"

#include <cmath>
#include <cstdlib>

namespace fuzzing {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void checkOrientation(const quolt::mirova::core::HeadOrientation& o)
{
    const auto dot = [&](int a, int b) { return o.at(0, a) * o.at(0, b) + o.at(1, a) * o.at(1, b) + o.at(2, a) * o.at(2, b); };
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            require(std::isfinite(o.at(a, b)));
            require(std::abs(dot(a, b) - (a == b ? 1.0 : 0.0)) < 1e-9);
        }
    const double determinant = o.at(0, 0) * (o.at(1, 1) * o.at(2, 2) - o.at(1, 2) * o.at(2, 1))
                               - o.at(0, 1) * (o.at(1, 0) * o.at(2, 2) - o.at(1, 2) * o.at(2, 0))
                               + o.at(0, 2) * (o.at(1, 0) * o.at(2, 1) - o.at(1, 1) * o.at(2, 0));
    require(std::abs(determinant - 1.0) < 1e-9);

    const auto angles = o.toYawPitchRoll();
    require(angles.yaw > -180.0 && angles.yaw <= 180.0);
    require(angles.pitch >= -90.0 && angles.pitch <= 90.0);
    require(angles.roll > -180.0 && angles.roll <= 180.0);
}

} // namespace fuzzing
