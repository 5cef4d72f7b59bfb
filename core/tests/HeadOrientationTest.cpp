#include "core/HeadOrientation.h"
#include "core/tests/Quaternions.h"
#include "pexa/px_spatial.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace quolt::mirova::core;
using namespace quolt::mirova::test;

namespace {

// The quaternion a tracker sends for VESKA's pose, in VESKA's axes, built independently of the
// matrices: the head turned by yaw about up, then pitch and roll about its own axes, inverted (a
// tracker's quaternion turns the head's frame into the room's). In these (left-handed) axes a
// positive quaternion angle about up turns the front to the right, about right turns it down and
// about front lifts the right ear.
Quaternion veskaPose(double yaw, double pitch, double roll)
{
    return conjugate(hamilton(hamilton(about(0, 1, 0, yaw), about(1, 0, 0, -pitch)), about(0, 0, 1, -roll)));
}

HeadOrientation fromQuaternion(const Quaternion& q, AxisPreset axes = AxisPreset::Veska)
{
    const auto orientation = HeadOrientation::fromQuaternion(q[0], q[1], q[2], q[3], axes);
    EXPECT_TRUE(orientation.has_value());
    return orientation.value_or(HeadOrientation{});
}

void expectAngles(const YawPitchRoll& got, double yaw, double pitch, double roll)
{
    EXPECT_NEAR(got.yaw, yaw, 1e-9);
    EXPECT_NEAR(got.pitch, pitch, 1e-9);
    EXPECT_NEAR(got.roll, roll, 1e-9);
}

void expectSameMatrix(const HeadOrientation& a, const HeadOrientation& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), 1e-12) << r << "," << c;
}

} // namespace

TEST(HeadOrientation, QuaternionsInEachPresetsAxesGiveVeskasAngles)
{
    const double c45 = std::cos(std::numbers::pi / 4);
    const struct {
        const char* what;
        AxisPreset axes;
        Quaternion q;
        double yaw, pitch, roll;
    } cases[]{
        // The scene (the room) turns against the head: turning it left means the head turned right.
        {"VESKA: room 90 about up to the right, head to the left", AxisPreset::Veska, {c45, 0, c45, 0}, -90, 0, 0},
        {"VESKA: room 30 about right, down: head looks up", AxisPreset::Veska, about(1, 0, 0, 30), 0, 30, 0},
        {"VESKA: room 30 about front, right side up: right ear down", AxisPreset::Veska, about(0, 0, 1, 30), 0, 0, 30},
        {"ADM-OSC: room 90 about up (z) to the left: head right", AxisPreset::AdmOsc, {c45, 0, 0, c45}, 90, 0, 0},
        {"ADM-OSC: room 30 about right (x), up: head looks down", AxisPreset::AdmOsc, about(1, 0, 0, 30), 0, -30, 0},
        {"ADM-OSC: room 30 about front (y), right side down: left ear down", AxisPreset::AdmOsc, about(0, 1, 0, 30), 0, 0, -30},
        {"ambisonic: room 90 about up (z) to the left: head right", AxisPreset::Ambisonic, {c45, 0, 0, c45}, 90, 0, 0},
        {"ambisonic: room 30 about left (y), down: head looks up", AxisPreset::Ambisonic, about(0, 1, 0, 30), 0, 30, 0},
        {"ambisonic: room 30 about front (x), left side up: left ear down", AxisPreset::Ambisonic, about(1, 0, 0, 30), 0, 0, -30},
        {"half turn: 180 about up", AxisPreset::AdmOsc, {0, 0, 0, 1}, 180, 0, 0},
        {"scaled by 2", AxisPreset::AdmOsc, {2 * c45, 0, 0, 2 * c45}, 90, 0, 0},
        {"negated (the same rotation)", AxisPreset::AdmOsc, {-c45, 0, 0, -c45}, 90, 0, 0},
        {"combined pose", AxisPreset::Veska, veskaPose(30, 20, 10), 30, 20, 10},
        {"combined pose past the half turn", AxisPreset::Veska, veskaPose(-150, -40, 75), -150, -40, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAngles(fromQuaternion(c.q, c.axes).toYawPitchRoll(), c.yaw, c.pitch, c.roll);
    }
}

TEST(HeadOrientation, AnglesRoundTripAndWrap)
{
    const struct {
        YawPitchRoll in;
        double yaw, pitch, roll;
    } cases[]{{{0, 0, 0}, 0, 0, 0},      {{30, 20, 10}, 30, 20, 10},    {{-179, 89, -179}, -179, 89, -179},
              {{190, 0, 0}, -170, 0, 0}, {{-180, 0, 540}, 180, 0, 180}, {{0, 0, -190}, 0, 0, 170}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.yaw);
        const auto orientation = HeadOrientation::fromYawPitchRoll(c.in);
        expectAngles(orientation.toYawPitchRoll(), c.yaw, c.pitch, c.roll);
        // The matrix and the independently built quaternion agree.
        expectSameMatrix(orientation, fromQuaternion(veskaPose(c.in.yaw, c.in.pitch, c.in.roll)));
    }
    for (const auto& [in, out] : {std::pair{180.0, 180.0}, {-180.0, 180.0}, {540.0, 180.0}, {-190.0, 170.0}, {359.5, -0.5}})
        EXPECT_DOUBLE_EQ(wrapDegrees(in), out) << in;
}

TEST(HeadOrientation, LookingStraightUpKeepsTheOrientationWithRollZero)
{
    const auto up = HeadOrientation::fromYawPitchRoll({40, 90, 25});
    const auto angles = up.toYawPitchRoll();
    EXPECT_NEAR(angles.pitch, 90, 1e-6);
    EXPECT_EQ(angles.roll, 0.0);
    expectSameMatrix(HeadOrientation::fromYawPitchRoll(angles), up);
}

TEST(HeadOrientation, TheConjugateIsTheInverse)
{
    const Quaternion q = veskaPose(30, 20, 10);
    const auto pose = fromQuaternion(q);
    expectSameMatrix(fromQuaternion(conjugate(q)), HeadOrientation{}.relativeTo(pose));
    expectAngles(pose.relativeTo(pose).toYawPitchRoll(), 0, 0, 0);
}

TEST(HeadOrientation, RecentringComposesWithTheReferenceInsteadOfSubtractingAngles)
{
    // Recentred on a head resting on its right shoulder, a turn of 30 to the right in the head's
    // own frame reads as a plain yaw of 30, though no angle of the pose is 30 more than before.
    const Quaternion reference = veskaPose(10, 0, 90);
    const auto turned = fromQuaternion(hamilton(veskaPose(30, 0, 0), reference));
    expectAngles(turned.relativeTo(fromQuaternion(reference)).toYawPitchRoll(), 30, 0, 0);

    // Recentred while turned right, a further turn and a look up read as they are.
    const auto ahead = HeadOrientation::fromYawPitchRoll({90, 0, 0});
    expectAngles(HeadOrientation::fromYawPitchRoll({135, 20, 0}).relativeTo(ahead).toYawPitchRoll(), 45, 20, 0);
}

TEST(HeadOrientation, ZeroInfiniteAndNanQuaternionsAreRefused)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const Quaternion& q : {Quaternion{0, 0, 0, 0}, Quaternion{nan, 0, 0, 0}, Quaternion{1, inf, 0, 0},
                                Quaternion{1e-12, 0, 0, 0}, Quaternion{1, 0, nan, 0}})
        EXPECT_FALSE(HeadOrientation::fromQuaternion(q[0], q[1], q[2], q[3], AxisPreset::AdmOsc).has_value())
            << q[0] << " " << q[1] << " " << q[2] << " " << q[3];
}

// The renderer turns each loudspeaker's direction by the head's angles; an orientation's matrix
// must turn it the same way (a room direction in head coordinates is the transpose times it).
TEST(HeadOrientation, TurnsDirectionsAsTheRendererDoes)
{
    for (const YawPitchRoll& pose : {YawPitchRoll{30, 0, 0}, YawPitchRoll{0, 25, 0}, YawPitchRoll{0, 0, 40},
                                     YawPitchRoll{-120, 35, -20}, YawPitchRoll{170, -60, 100}}) {
        const auto m = HeadOrientation::fromYawPitchRoll(pose);
        const px_rotation rotation{static_cast<float>(pose.yaw), static_cast<float>(pose.pitch),
                                   static_cast<float>(pose.roll)};
        for (const px_polar_position source : {px_polar_position{-30, 0, 1}, px_polar_position{110, 0, 1},
                                               px_polar_position{45, 45, 1}}) {
            const px_cartesian_position room = px_polar_to_cartesian(&source);
            const double v[3]{room.x, room.y, room.z};
            px_cartesian_position head{};
            float* out[3]{&head.x, &head.y, &head.z};
            for (int c = 0; c < 3; ++c)
                *out[c] = static_cast<float>(m.at(0, c) * v[0] + m.at(1, c) * v[1] + m.at(2, c) * v[2]);
            const px_polar_position expected = px_polar_rotate(&source, &rotation);
            const px_polar_position got = px_cartesian_to_polar(&head);
            EXPECT_NEAR(got.azimuth, expected.azimuth, 0.1) << pose.yaw << " " << pose.pitch << " " << pose.roll;
            EXPECT_NEAR(got.elevation, expected.elevation, 0.1) << pose.yaw << " " << pose.pitch << " " << pose.roll;
        }
    }
}

TEST(HeadOrientation, AnglesOfOtherConventionsGiveVeskasAngles)
{
    const struct {
        const char* what;
        HeadOrientation (*convert)(const YawPitchRoll&);
        YawPitchRoll sent;
        double yaw, pitch, roll;
    } cases[]{
        {"ADM-OSC yaw + is to the left", HeadOrientation::fromAdmOscAngles, {30, 0, 0}, -30, 0, 0},
        {"ADM-OSC pitch + is up", HeadOrientation::fromAdmOscAngles, {0, 20, 0}, 0, 20, 0},
        {"ADM-OSC roll + tilts right", HeadOrientation::fromAdmOscAngles, {0, 0, 10}, 0, 0, 10},
        {"ADM-OSC combined", HeadOrientation::fromAdmOscAngles, {-120, 35, -20}, 120, 35, -20},
        {"scene turned left: head turned right", HeadOrientation::fromSceneRotatorAngles, {30, 0, 0}, 30, 0, 0},
        {"scene turned down: head looked up", HeadOrientation::fromSceneRotatorAngles, {0, 20, 0}, 0, 20, 0},
        {"scene's left side up: left ear down", HeadOrientation::fromSceneRotatorAngles, {0, 0, 10}, 0, 0, -10},
        {"scene half turn", HeadOrientation::fromSceneRotatorAngles, {180, 0, 0}, 180, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAngles(c.convert(c.sent).toYawPitchRoll(), c.yaw, c.pitch, c.roll);
    }

    // A rotator's angles and its quaternion describe one scene rotation: yaw about z, then pitch
    // about y, then roll about x, each about the fixed axes.
    const YawPitchRoll sent{30, 20, 10};
    const Quaternion scene = hamilton(hamilton(about(1, 0, 0, sent.roll), about(0, 1, 0, sent.pitch)),
                                      about(0, 0, 1, sent.yaw));
    expectSameMatrix(HeadOrientation::fromSceneRotatorAngles(sent), fromQuaternion(scene, AxisPreset::Ambisonic));
}
