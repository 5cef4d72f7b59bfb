#pragma once

#include <array>
#include <optional>

// Head orientations from trackers, converted to VESKA's convention in one place.
//
// VESKA's convention: yaw + turns the head to the right, pitch + looks up, roll + tilts the right
// ear down, in degrees, applied yaw (about the room's up axis), then pitch (about the head's right
// axis), then roll (about the head's front axis). The room's axes are x right, y up, z front.
//
// An orientation is held as the matrix whose columns are the head's right, up and front axes in
// room coordinates. A tracker's quaternion is Hamilton and rotates the head's frame into the
// room's, i.e. it is the inverse of that matrix, as ambisonic scene rotators read it (the scene
// turns against the head); an axis preset says in which axes it is written. Conversions are pure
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
    // EBU ADM-OSC 1.0 listener orientation (/adm/lis/ypr; the ADM-OSC project's head-tracking
    // convention): degrees, Tait-Bryan, yaw about up + to the left, pitch about right + up, roll
    // about front + tilting to the right, applied in VESKA's order.
    static HeadOrientation fromAdmOscAngles(const YawPitchRoll& angles);
    // The scene rotation of an ambisonic scene rotator (IEM SceneRotator's /SceneRotator/ypr in its
    // default sequence; SPARTA's rotator reads the same): in the ambisonic axes (x front, y left,
    // z up) the scene is turned by yaw about z, then pitch about y, then roll about x, each about the
    // fixed axes and positive by the right-hand rule. The head's orientation is its inverse.
    static HeadOrientation fromSceneRotatorAngles(const YawPitchRoll& angles);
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
