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

enum Axis { X, Y, Z };

// The rotation by an angle about a coordinate axis, counter-clockwise seen from the axis's tip (the
// right-hand rule in right-handed axes).
Matrix about(Axis axis, double degrees)
{
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    switch (axis) {
    case X:
        return {1, 0, 0, 0, c, -s, 0, s, c};
    case Y:
        return {c, 0, s, 0, 1, 0, -s, 0, c};
    case Z:
    default:
        return {c, -s, 0, s, c, 0, 0, 0, 1};
    }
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
    // In VESKA's (left-handed) axes: yaw about up turns the front to the right, pitch about the
    // head's right turns it up, roll about the head's front lowers the right ear.
    return HeadOrientation(multiply(multiply(about(Y, angles.yaw), about(X, -angles.pitch)), about(Z, -angles.roll)));
}

HeadOrientation HeadOrientation::fromAdmOscAngles(const YawPitchRoll& angles)
{
    return fromYawPitchRoll({-angles.yaw, angles.pitch, angles.roll});
}

HeadOrientation HeadOrientation::fromSceneRotatorAngles(const YawPitchRoll& angles)
{
    const Matrix scene = multiply(about(X, angles.roll), multiply(about(Y, angles.pitch), about(Z, angles.yaw)));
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
