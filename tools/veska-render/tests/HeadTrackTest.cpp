/*
 * Tests HeadTrack, which reads timed head rotations from CSV text or a file and answers the
 * rotation at any time. Rotation is interpolated linearly between points and held before the first
 * point and after the last, and yaw takes the shorter way round. Errors name the file and the
 * line, and other axis presets, radians and quaternion rows are converted into the renderer's own
 * angles.
 */
#include "tools/veska-render/HeadTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace quolt::mirova::offline;

TEST(HeadTrack, InterpolatesBetweenPointsAndHoldsOutside)
{
    // The header, the "#" comment, the blank line and the CRLF line ending are all skipped or
    // accepted, leaving three points.
    const HeadTrack track = HeadTrack::fromCsvText("time_s,yaw,pitch,roll\n"
                                                   "# comment\n"
                                                   "\n"
                                                   "1.0, 0, 0, 0\n"
                                                   "2.0, 90, -10, 20\r\n"
                                                   "2.0, 30, 0, 0\n",
                                                   "t.csv");
    ASSERT_EQ(track.points().size(), 3u);
    // Time 0.0 lies before the first point at 1.0, so the first point holds.
    EXPECT_EQ(track.at(0.0), (Rotation{0, 0, 0}));
    // 1.5 is halfway from (0, 0, 0) at 1.0 to (90, -10, 20) at 2.0, which gives 45, -5 and 10.
    const Rotation mid = track.at(1.5);
    EXPECT_FLOAT_EQ(mid.yaw, 45.0f);
    EXPECT_FLOAT_EQ(mid.pitch, -5.0f);
    EXPECT_FLOAT_EQ(mid.roll, 10.0f);
    // A repeated time is a jump: from then on the later point holds.
    EXPECT_EQ(track.at(2.0), (Rotation{30, 0, 0}));
    EXPECT_EQ(track.at(99.0), (Rotation{30, 0, 0}));
}

TEST(HeadTrack, YawTurnsTheShortWayAcrossTheBack)
{
    // From 170 to -170 is 20 degrees across ±180 rather than 340 the other way: 0.25 gives 175,
    // 0.75 gives 185 wrapped to -175, and 0.5 may come out as either 180 or -180, hence fabs.
    const HeadTrack track = HeadTrack::fromCsvText("0,170,0,0\n1,-170,0,0\n", "t.csv");
    EXPECT_NEAR(std::fabs(track.at(0.5).yaw), 180.0f, 1e-4);
    EXPECT_NEAR(track.at(0.25).yaw, 175.0f, 1e-4);
    EXPECT_NEAR(track.at(0.75).yaw, -175.0f, 1e-4);
}

TEST(HeadTrack, BadFilesNameTheLine)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "t.csv holds no rotation"},
        {"time_s,yaw,pitch,roll\n", "t.csv holds no rotation"},
        {"0,1,2\n", "t.csv line 1: expected time_s,yaw,pitch,roll"},
        {"0,0,0,0\n1,a,0,0\n", "t.csv line 2: expected"},
        {"0,0,0,0\nheader,again,x,y\n", "t.csv line 2: expected"},
        {"1,0,0,0\n0.5,0,0,0\n", "t.csv line 2: time goes backwards"},
        {"-1,0,0,0\n", "t.csv line 1: time must not be negative"},
        {"0,200,0,0\n", "t.csv line 1: angles must be from -180 to 180"},
    };
    // rfind(message, 0) == 0 requires each message to be the start of the error text, so every
    // error begins with the file name.
    for (const auto& c : cases) {
        try {
            HeadTrack::fromCsvText(c.text, "t.csv");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HeadTrackException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // A file that cannot be opened raises the same exception type as a bad line.
    EXPECT_THROW(HeadTrack::fromCsvFile("/nonexistent/track.csv"), HeadTrackException);
}

// A tracker's log replays as the tracker meant it: quaternions in its axes, angles in its unit and
// convention, all read as VESKA's angles.
TEST(HeadTrack, ReadsQuaternionsAndOtherConventions)
{
    // cos 15° and sin 15° form a unit quaternion for a 30-degree turn, because a quaternion holds
    // half the angle; a five-field row is read as the time followed by the four components.
    const double s15 = std::sin(std::numbers::pi / 12), c15 = std::cos(std::numbers::pi / 12);
    const std::string turnedRight = "0," + std::to_string(c15) + ",0,0," + std::to_string(s15) + "\n";
    const struct {
        std::string text;
        HeadTrackFormat format;
        Rotation expected;
    } cases[] = {
        // The room turned 30 to the left about up: the head turned 30 to the right.
        {turnedRight, {quolt::mirova::core::AxisPreset::Ambisonic, false}, {30, 0, 0}},
        {turnedRight, {quolt::mirova::core::AxisPreset::AdmOsc, false}, {30, 0, 0}},
        {"0,0.5235987756,0,0\n", {quolt::mirova::core::AxisPreset::Veska, true}, {30, 0, 0}},
        {"0,30,20,10\n", {quolt::mirova::core::AxisPreset::AdmOsc, false}, {-30, 20, 10}},
        {"0,0,0,10\n", {quolt::mirova::core::AxisPreset::Ambisonic, false}, {0, 0, -10}},
    };
    for (const auto& c : cases) {
        // 0.5235987756 radians is 30 degrees. AdmOsc flips the sign of yaw (30 becomes -30), and
        // Ambisonic flips roll (10 becomes -10).
        const Rotation r = HeadTrack::fromCsvText(c.text, "t.csv", c.format).at(0.0);
        EXPECT_NEAR(r.yaw, c.expected.yaw, 1e-4) << c.text;
        EXPECT_NEAR(r.pitch, c.expected.pitch, 1e-4) << c.text;
        EXPECT_NEAR(r.roll, c.expected.roll, 1e-4) << c.text;
    }

    HeadTrackFormat radians{quolt::mirova::core::AxisPreset::Veska, true};
    // 4 radians is beyond π, so it falls outside -180 to 180 degrees. An all-zero quaternion and a
    // NaN component are refused as well.
    EXPECT_THROW(HeadTrack::fromCsvText("0,4,0,0\n", "t.csv", radians), HeadTrackException);
    EXPECT_THROW(HeadTrack::fromCsvText("0,0,0,0,0\n", "t.csv"), HeadTrackException);
    EXPECT_THROW(HeadTrack::fromCsvText("0,1,0,0,nan\n", "t.csv"), HeadTrackException);
}
