#include "core/MidiTrackerMessages.h"
#include "core/tests/Quaternions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

using namespace quolt::mirova::core;
using namespace quolt::mirova::test;

namespace {

using Message = std::vector<std::uint8_t>;
using Vector = std::array<double, 3>;  // room axes: x right, y up, z front

constexpr int kRight = 0, kFront = 2;
constexpr double kRadian = std::numbers::pi / 180.0;

// MrHeadTracker's firmware: each component as 8191 (q + 1), LSB on CC 48-51 then MSB on CC 16-19.
std::vector<Message> mrHeadTracker(const Quaternion& q, std::uint8_t channel = 0)
{
    std::vector<Message> messages;
    for (std::uint8_t i = 0; i < 4; ++i) {
        const auto raw = static_cast<std::uint16_t>(8191 * (q[i] + 1));
        const auto status = static_cast<std::uint8_t>(0xB0 | channel);
        messages.push_back({status, static_cast<std::uint8_t>(48 + i), static_cast<std::uint8_t>(raw & 0x7F)});
        messages.push_back({status, static_cast<std::uint8_t>(16 + i), static_cast<std::uint8_t>(raw >> 7)});
    }
    return messages;
}

// Supperware's orientation SysEx: 14-bit two's complement numbers with 11 fractional bits.
Message supperware(std::uint8_t format, const std::vector<double>& numbers)
{
    Message m{0xF0, 0x00, 0x21, 0x42, 0x40, format};
    for (const double v : numbers) {
        const int fixed = static_cast<int>(std::lround(v * 2048)) & 0x3FFF;
        m.push_back(static_cast<std::uint8_t>(fixed >> 7));
        m.push_back(static_cast<std::uint8_t>(fixed & 0x7F));
    }
    m.push_back(0xF7);
    return m;
}

Message supperwareAngles(double yaw, double pitch, double roll)
{
    return supperware(0x00, {yaw * kRadian, pitch * kRadian, roll * kRadian});
}

// The same pose as the tracker's quaternion, built from its axes (x right, y front, z up): the
// head turned about z, then its own x, then its own y, counter-clockwise by the right-hand rule.
Message supperwareQuaternion(double yaw, double pitch, double roll)
{
    const Quaternion q = hamilton(hamilton(about(0, 0, 1, yaw), about(1, 0, 0, pitch)), about(0, 1, 0, roll));
    return supperware(0x01, {q[0], q[1], q[2], q[3]});
}

std::optional<HeadOrientation> feed(MidiTrackerMessages& decoder, const std::vector<Message>& messages)
{
    std::optional<HeadOrientation> last;
    for (const auto& m : messages)
        if (const auto decoded = decoder.decode(m)) {
            EXPECT_EQ(decoded->kind, MidiTrackerMessages::Decoded::Kind::Orientation);
            last = decoded->orientation;
        }
    return last;
}

void expectAxis(const HeadOrientation& o, int column, const Vector& expected, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(o.at(r, column), expected[static_cast<std::size_t>(r)], tolerance) << "row " << r;
}

void expectAngles(const HeadOrientation& o, double yaw, double pitch, double roll, double tolerance)
{
    const auto angles = o.toYawPitchRoll();
    EXPECT_NEAR(angles.yaw, yaw, tolerance);
    EXPECT_NEAR(angles.pitch, pitch, tolerance);
    EXPECT_NEAR(angles.roll, roll, tolerance);
}

void expectSame(const HeadOrientation& a, const HeadOrientation& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a.at(r, c), b.at(r, c));
}

// The head turned 30 to the right, 20 up, 10 right ear down, as a scene rotator's quaternion (in
// the ambisonic axes x front, y left, z up, the scene turned against the head).
const Quaternion combinedScene = conjugate(hamilton(hamilton(about(0, 0, 1, -30), about(0, 1, 0, -20)), about(1, 0, 0, 10)));

} // namespace

TEST(MidiTrackerMessages, MrHeadTrackerQuaternionsTurnTheHeadAsSceneRotatorReadsThem)
{
    const struct {
        const char* what;
        Quaternion scene;
        Vector front, right;
    } cases[]{
        {"scene 90 to the left about up: head turned right", about(0, 0, 1, 90), {1, 0, 0}, {0, 0, -1}},
        {"scene 90 about left, front down: head looking up", about(0, 1, 0, 90), {0, 1, 0}, {1, 0, 0}},
        {"scene 90 about front, left side up: right ear up", about(1, 0, 0, 90), {0, 0, 1}, {0, 1, 0}},
        {"half a quaternion is the same turn", {0.5 * std::cos(std::numbers::pi / 4), 0, 0, 0.5 * std::sin(std::numbers::pi / 4)},
         {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MidiTrackerMessages decoder;
        const auto o = feed(decoder, mrHeadTracker(c.scene));
        ASSERT_TRUE(o.has_value());
        expectAxis(*o, kFront, c.front, 1e-3);
        expectAxis(*o, kRight, c.right, 1e-3);
        EXPECT_EQ(decoder.detected(), MidiTracker::MrHeadTracker);
    }
    MidiTrackerMessages decoder;
    const auto combined = feed(decoder, mrHeadTracker(combinedScene, 9));
    ASSERT_TRUE(combined.has_value());
    expectAngles(*combined, 30, 20, 10, 0.05);
}

TEST(MidiTrackerMessages, MrHeadTrackerEmitsOnceAllFourComponentsAreHeardThenAtEachOne)
{
    MidiTrackerMessages decoder;
    const auto first = mrHeadTracker(about(0, 0, 1, 30));
    for (std::size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_FALSE(decoder.decode(first[i]).has_value()) << "message " << i;
    EXPECT_EQ(decoder.detected(), MidiTracker::None);
    ASSERT_TRUE(decoder.decode(first.back()).has_value());

    // The firmware sends only what changed: a new w alone is a new pose with the others held.
    const auto next = mrHeadTracker(about(0, 0, 1, 40));
    EXPECT_FALSE(decoder.decode(next[0]).has_value());
    const auto decoded = decoder.decode(next[1]);
    ASSERT_TRUE(decoded.has_value());
    const double w40 = next[1][2] * 128 + next[0][2], z30 = first[7][2] * 128 + first[6][2];
    const double yaw = 2 * std::atan2(z30 / 8191 - 1, w40 / 8191 - 1) / kRadian;
    expectAngles(decoded->orientation, yaw, 0, 0, 1e-6);
}

TEST(MidiTrackerMessages, SupperwareAnglesAndQuaternionsTurnTheHeadAlike)
{
    const struct {
        const char* what;
        double yaw, pitch, roll;  // in Supperware's convention
        Vector front, right;
    } cases[]{
        {"yaw 90: turned left", 90, 0, 0, {-1, 0, 0}, {0, 0, 1}},
        {"pitch 90: looking up", 0, 90, 0, {0, 1, 0}, {1, 0, 0}},
        {"roll 90: right ear down", 0, 0, 90, {0, 0, 1}, {0, -1, 0}},
    };
    for (const auto& c : cases)
        for (const auto& message : {supperwareAngles(c.yaw, c.pitch, c.roll), supperwareQuaternion(c.yaw, c.pitch, c.roll)}) {
            SCOPED_TRACE(c.what + std::string(message[5] == 0 ? ", angles" : ", quaternion"));
            MidiTrackerMessages decoder;
            const auto o = feed(decoder, {message});
            ASSERT_TRUE(o.has_value());
            expectAxis(*o, kFront, c.front, 2e-3);
            expectAxis(*o, kRight, c.right, 2e-3);
            EXPECT_EQ(decoder.detected(), MidiTracker::Supperware);
        }
    for (const auto& message : {supperwareAngles(-30, 20, 10), supperwareQuaternion(-30, 20, 10)}) {
        MidiTrackerMessages decoder;
        const auto o = feed(decoder, {message});
        ASSERT_TRUE(o.has_value());
        expectAngles(*o, 30, 20, 10, 0.1);
    }
}

TEST(MidiTrackerMessages, SupperwareRequestsAreTheMakersBytes)
{
    const struct {
        SupperwareRate rate;
        SupperwareFormat format;
        Message bytes;
    } cases[]{
        {SupperwareRate::Hz50, SupperwareFormat::Quaternion, {0xF0, 0x00, 0x21, 0x42, 0x00, 0x00, 0x08, 0x01, 0x05, 0x03, 0x40, 0xF7}},
        {SupperwareRate::Hz100, SupperwareFormat::Quaternion, {0xF0, 0x00, 0x21, 0x42, 0x00, 0x00, 0x28, 0x01, 0x05, 0x03, 0x40, 0xF7}},
        {SupperwareRate::Hz25, SupperwareFormat::YawPitchRoll, {0xF0, 0x00, 0x21, 0x42, 0x00, 0x00, 0x18, 0x01, 0x01, 0x03, 0x40, 0xF7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(supperwareStartMessage(c.rate, c.format), c.bytes);
    EXPECT_EQ(supperwareZeroMessage(), (Message{0xF0, 0x00, 0x21, 0x42, 0x01, 0x00, 0x01, 0xF7}));
}

TEST(MidiTrackerMessages, MalformedAndForeignMessagesChangeNothing)
{
    MidiTrackerMessages decoder;
    const auto pose = feed(decoder, mrHeadTracker(combinedScene));
    ASSERT_TRUE(pose.has_value());

    Message truncated = supperwareAngles(10, 0, 0), highBit = truncated, unended = truncated, foreign = truncated;
    truncated.erase(truncated.end() - 2);
    highBit[7] |= 0x80;
    unended.pop_back();
    foreign[3] = 0x43;
    const std::vector<Message> bad{
        {},
        {0xB0, 16},                // short
        {0xB0, 16, 0x80},          // data byte with the top bit set
        {0xB0, 0xC8, 1},
        {0xB0, 48, 0x80},
        {0xB0, 48, 5, 7},          // long
        {0x90, 60, 100},           // a note
        {0xB0, 7, 100},            // another controller
        {0xF0},
        {0xF7},
        {0xF0, 0xF7},
        truncated,
        highBit,
        unended,
        foreign,
        supperware(0x01, {0, 0, 0, 0}),  // a zero quaternion
        supperware(0x02, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
    };
    for (const auto& m : bad)
        EXPECT_FALSE(decoder.decode(m).has_value()) << m.size() << " bytes";
    EXPECT_EQ(decoder.detected(), MidiTracker::MrHeadTracker);

    // Every held component and LSB is as it was: the MSBs alone give the same pose again.
    std::vector<Message> msbs;
    for (const auto& m : mrHeadTracker(combinedScene))
        if (m[1] < 48)
            msbs.push_back(m);
    const auto again = feed(decoder, msbs);
    ASSERT_TRUE(again.has_value());
    expectSame(*again, *pose);
}
