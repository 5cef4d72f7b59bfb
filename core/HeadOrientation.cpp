#include "core/HeadOrientation.h"

#include "pexa/spatial/Spatial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quolt::mirova::core {

namespace {

using Matrix = std::array<double, 9>;

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kRadians = std::numbers::pi / 180.0;

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c[3 * r + k] = a[3 * r] * b[k] + a[3 * r + 1] * b[3 + k] + a[3 * r + 2] * b[6 + k];
    return c;
}

Matrix transposed(const Matrix& a)
{
    return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]};
}

// Room axes of VESKA from a preset's axes: VESKA coordinates = A * preset coordinates.
Matrix toVeskaAxes(AxisPreset axes)
{
    switch (axes) {
    case AxisPreset::AdmOsc:  // right, front, up
        return {1, 0, 0, 0, 0, 1, 0, 1, 0};
    case AxisPreset::Ambisonic:  // front, left, up
        return {0, -1, 0, 0, 0, 1, 1, 0, 0};
    case AxisPreset::Veska:
    default:
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
}

} // namespace

double wrapDegrees(double degrees)
{
    return pexa::wrapAngle(degrees);
}

HeadOrientation HeadOrientation::fromYawPitchRoll(const YawPitchRoll& angles)
{
    const double cy = std::cos(angles.yaw * kRadians), sy = std::sin(angles.yaw * kRadians);
    const double cp = std::cos(angles.pitch * kRadians), sp = std::sin(angles.pitch * kRadians);
    const double cr = std::cos(angles.roll * kRadians), sr = std::sin(angles.roll * kRadians);
    // Yaw about up (front turns to the right), pitch about the head's right (front turns up),
    // roll about the head's front (the right ear goes down).
    const Matrix yaw{cy, 0, sy, 0, 1, 0, -sy, 0, cy};
    const Matrix pitch{1, 0, 0, 0, cp, sp, 0, -sp, cp};
    const Matrix roll{cr, sr, 0, -sr, cr, 0, 0, 0, 1};
    return HeadOrientation(multiply(multiply(yaw, pitch), roll));
}

HeadOrientation HeadOrientation::fromAdmOscAngles(const YawPitchRoll& angles)
{
    return fromYawPitchRoll({-angles.yaw, angles.pitch, angles.roll});
}

HeadOrientation HeadOrientation::fromSceneRotatorAngles(const YawPitchRoll& angles)
{
    const double cy = std::cos(angles.yaw * kRadians), sy = std::sin(angles.yaw * kRadians);
    const double cp = std::cos(angles.pitch * kRadians), sp = std::sin(angles.pitch * kRadians);
    const double cr = std::cos(angles.roll * kRadians), sr = std::sin(angles.roll * kRadians);
    const Matrix aboutZ{cy, -sy, 0, sy, cy, 0, 0, 0, 1};
    const Matrix aboutY{cp, 0, sp, 0, 1, 0, -sp, 0, cp};
    const Matrix aboutX{1, 0, 0, 0, cr, -sr, 0, sr, cr};
    const Matrix scene = multiply(aboutX, multiply(aboutY, aboutZ));
    const Matrix a = toVeskaAxes(AxisPreset::Ambisonic);
    return HeadOrientation(multiply(multiply(a, transposed(scene)), transposed(a)));
}

std::optional<HeadOrientation> HeadOrientation::fromQuaternion(double w, double x, double y, double z, AxisPreset axes)
{
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (!std::isfinite(norm) || norm < 1e-9)
        return std::nullopt;
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;
    const Matrix q{1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                   2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                   2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
    // The quaternion turns the head's frame into the room's; the head's axes are its inverse.
    const Matrix a = toVeskaAxes(axes);
    return HeadOrientation(multiply(multiply(a, transposed(q)), transposed(a)));
}

YawPitchRoll HeadOrientation::toYawPitchRoll() const
{
    // The front column is (sin yaw cos pitch, sin pitch, cos yaw cos pitch); the up row holds
    // (-cos pitch sin roll, cos pitch cos roll, sin pitch).
    const double sp = std::clamp(at(1, 2), -1.0, 1.0);
    const double pitch = std::asin(sp) * kDegrees;
    if (std::abs(sp) > 1.0 - 1e-12) {
        // Straight up or down: only yaw + roll (or yaw - roll) is defined; the roll is 0.
        return {wrapDegrees(std::atan2(-at(2, 0), at(0, 0)) * kDegrees), pitch, 0.0};
    }
    return {wrapDegrees(std::atan2(at(0, 2), at(2, 2)) * kDegrees), pitch,
            wrapDegrees(std::atan2(-at(1, 0), at(1, 1)) * kDegrees)};
}

HeadOrientation HeadOrientation::relativeTo(const HeadOrientation& reference) const
{
    return HeadOrientation(multiply(transposed(reference.m), m));
}

} // namespace quolt::mirova::core
