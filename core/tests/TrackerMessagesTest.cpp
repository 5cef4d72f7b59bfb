#include "core/TrackerMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace quolt::mirova::core;

namespace {

struct Case {
    const char* address;
    std::vector<double> arguments;
    double yaw, pitch, roll;
};

void expectDecodes(TrackerMessages& messages, const Case& c)
{
    SCOPED_TRACE(c.address);
    const auto decoded = messages.decode(c.address, c.arguments);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->kind, TrackerMessages::Decoded::Kind::Orientation);
    const auto angles = decoded->orientation.toYawPitchRoll();
    EXPECT_NEAR(angles.yaw, c.yaw, 1e-6);
    EXPECT_NEAR(angles.pitch, c.pitch, 1e-6);
    EXPECT_NEAR(angles.roll, c.roll, 1e-6);
}

const double s15 = std::sin(std::numbers::pi / 12), c15 = std::cos(std::numbers::pi / 12);

} // namespace

TEST(TrackerMessages, EachBuiltInAddressInItsSendersConvention)
{
    TrackerMessages messages;
    for (const Case& c : std::vector<Case>{
             {"/ypr", {30, 20, 10}, 30, 20, 10},
             {"/ypr", {190, 0, 0}, -170, 0, 0},
             {"/adm/lis/ypr", {30, 20, 10}, -30, 20, 10},
             {"/SceneRotator/ypr", {30, 20, 0}, 30, 20, 0},
             // A scene turned 30 to the left about z: the head turned 30 to the right.
             {"/SceneRotator/quaternions", {c15, 0, 0, s15}, 30, 0, 0},
             {"/quaternion", {2 * c15, 0, 0, 2 * s15}, 30, 0, 0},
         })
        expectDecodes(messages, c);
}

TEST(TrackerMessages, SeparateAnglesAreHeldAndCombined)
{
    TrackerMessages messages;
    expectDecodes(messages, {"/yaw", {40}, 40, 0, 0});
    expectDecodes(messages, {"/pitch", {-15}, 40, -15, 0});
    expectDecodes(messages, {"/roll", {5}, 40, -15, 5});
    expectDecodes(messages, {"/yaw", {-60}, -60, -15, 5});
}

TEST(TrackerMessages, TheCustomAddressReadsItsLayoutUnitAndAxes)
{
    using Layout = CustomTrackerAddress::Layout;
    using Unit = CustomTrackerAddress::Unit;
    const double third = std::numbers::pi / 6;  // 30 degrees
    const struct {
        Layout layout;
        Unit unit;
        AxisPreset axes;
        std::vector<double> arguments;
        double yaw, pitch, roll;
    } cases[]{
        {Layout::Ypr, Unit::Degrees, AxisPreset::Veska, {30, 20, 10}, 30, 20, 10},
        {Layout::Pry, Unit::Degrees, AxisPreset::Veska, {20, 10, 30}, 30, 20, 10},
        {Layout::Rpy, Unit::Degrees, AxisPreset::Veska, {10, 20, 30}, 30, 20, 10},
        {Layout::Ypr, Unit::Radians, AxisPreset::Veska, {third, 0, 0}, 30, 0, 0},
        {Layout::Ypr, Unit::Degrees, AxisPreset::AdmOsc, {30, 0, 0}, -30, 0, 0},
        {Layout::Wxyz, Unit::Degrees, AxisPreset::Ambisonic, {c15, 0, 0, s15}, 30, 0, 0},
        {Layout::Xyzw, Unit::Degrees, AxisPreset::Ambisonic, {0, 0, s15, c15}, 30, 0, 0},
        {Layout::Wxyz, Unit::Degrees, AxisPreset::AdmOsc, {c15, 0, 0, s15}, 30, 0, 0},
    };
    for (const auto& c : cases) {
        TrackerMessages messages;
        messages.setCustomAddress({"/head", c.layout, c.unit, c.axes});
        expectDecodes(messages, {"/head", c.arguments, c.yaw, c.pitch, c.roll});
    }
}

TEST(TrackerMessages, RecentreAsksForNothingElse)
{
    TrackerMessages messages;
    const auto recentre = messages.decode("/veska/recenter", {});
    ASSERT_TRUE(recentre.has_value());
    EXPECT_EQ(recentre->kind, TrackerMessages::Decoded::Kind::Recentre);
    EXPECT_FALSE(messages.decode("/veska/recenter", std::vector<double>{1}).has_value());
}

TEST(TrackerMessages, MalformedMessagesChangeNothing)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    TrackerMessages messages;
    messages.setCustomAddress({"/head", CustomTrackerAddress::Layout::Wxyz});
    expectDecodes(messages, {"/yaw", {40}, 40, 0, 0});
    const Case bad[]{
        {"/ypr", {30, 20}, 0, 0, 0},          {"/ypr", {30, 20, 10, 0}, 0, 0, 0},  {"/ypr", {nan, 0, 0}, 0, 0, 0},
        {"/adm/lis/ypr", {inf, 0, 0}, 0, 0, 0}, {"/quaternion", {0, 0, 0, 0}, 0, 0, 0}, {"/quaternion", {1, 0, 0}, 0, 0, 0},
        {"/pitch", {nan}, 0, 0, 0},           {"/yaw", {1, 2}, 0, 0, 0},            {"/head", {1, 0, 0}, 0, 0, 0},
        {"/other", {1, 2, 3}, 0, 0, 0},       {"", {}, 0, 0, 0},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(messages.decode(c.address, c.arguments).has_value()) << c.address;
    // The held yaw survived them all.
    expectDecodes(messages, {"/roll", {0}, 40, 0, 0});
}

TEST(TrackerMessages, CustomRadiansTooLargeForDegreesChangeNothing)
{
    // Found by the OSC fuzz target: -4.5e307 radians overflow to -inf degrees.
    TrackerMessages messages;
    messages.setCustomAddress({"/head", CustomTrackerAddress::Layout::Pry, CustomTrackerAddress::Unit::Radians, AxisPreset::Ambisonic});
    EXPECT_FALSE(messages.decode("/head", std::vector<double>{3.2424926802667225e-05, -4.4942328371557898e+307, 0}).has_value());
    expectDecodes(messages, {"/head", {0, 0, std::numbers::pi / 6}, 30, 0, 0});
}
