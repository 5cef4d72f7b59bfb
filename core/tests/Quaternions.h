#pragma once

#include <array>
#include <cmath>
#include <numbers>

// Quaternion arithmetic for building the tests' tracker poses independently of HeadOrientation.
namespace quolt::mirova::test {

using Quaternion = std::array<double, 4>;  // w, x, y, z

// The rotation by degrees about the unit axis (ax, ay, az).
inline Quaternion about(double ax, double ay, double az, double degrees)
{
    const double half = degrees * std::numbers::pi / 360.0;
    return {std::cos(half), ax * std::sin(half), ay * std::sin(half), az * std::sin(half)};
}

inline Quaternion hamilton(const Quaternion& a, const Quaternion& b)
{
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

inline Quaternion conjugate(const Quaternion& q) { return {q[0], -q[1], -q[2], -q[3]}; }

} // namespace quolt::mirova::test
