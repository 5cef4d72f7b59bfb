#pragma once

#include <array>
#include <optional>

// Head orientations from trackers, converted to VESKA's convention in one place.
//
// VESKA's convention: yaw + turns the head to the right, pitch + looks up, roll + tilts the right
// ear down, in degrees, applied yaw (about the room's up axis), then pitch (about the head's right
// axis), then roll (about the head's front axis). The room's axes are x right, y up, z front.
//
// An orientation is held as the rotation that takes the head's frame into the room's: the matrix
// whose columns are the head's right, up and front axes in room coordinates. Trackers that send
// quaternions send that rotation in their own axes; an axis preset says which. Conversions are pure
// functions, safe from any thread; none allocates.
namespace quolt::mirova::core {

struct YawPitchRoll {
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// The axes a sender writes its quaternions (and axis-based angles) in.
enum class AxisPreset {
    Veska,     // x right, y up, z front
    AdmOsc,    // x right, y front, z up
    Ambisonic  // x front, y left, z up
};

class HeadOrientation {
public:
    // Straight ahead.
    HeadOrientation() = default;

    static HeadOrientation fromYawPitchRoll(const YawPitchRoll& angles);
    // A Hamilton quaternion (w, x, y, z) in the preset's axes, of any non-zero length (it is
    // normalised). Empty for a zero, infinite or NaN quaternion.
    static std::optional<HeadOrientation> fromQuaternion(double w, double x, double y, double z, AxisPreset axes);

    // Angles in (-180, 180], pitch in [-90, 90]. Looking straight up or down, the roll is 0 and the
    // yaw carries the whole turn about the front axis.
    YawPitchRoll toYawPitchRoll() const;

    // This orientation seen from a reference made straight ahead: the reference's inverse composed
    // with this one.
    HeadOrientation relativeTo(const HeadOrientation& reference) const;

    // Row r, column c of the rotation matrix.
    double at(int r, int c) const { return m[static_cast<std::size_t>(3 * r + c)]; }

private:
    explicit HeadOrientation(const std::array<double, 9>& matrix) : m(matrix) {}

    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// An angle in degrees brought into (-180, 180].
double wrapDegrees(double degrees);

} // namespace quolt::mirova::core
