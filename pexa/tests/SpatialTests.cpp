/*
 * Checks the spatial helpers through their C interface: head rotation of polar positions, azimuth
 * wrapping into (-180, 180], conversions between Cartesian and polar form, snapping an azimuth to
 * a grid, the three distance-to-gain laws, and the RT60 scaling. Most tests walk a table of cases
 * and stream a name or the input on failure, so a failing row can be identified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pexa/px_spatial.h"
#include "pexa/spatial/Spatial.h"

// The expected values show that yaw is subtracted from azimuth (source 30 with yaw 30 gives 0;
// source -30 gives -60), and that pitch 10 moves a frontal source to elevation -10. The wrap rows
// rely on the same rule: 30 - (-180) = 210 reads -150.
TEST(PolarRotate, HeadRotationCases)
{
    struct Case { const char* name; px_polar_position in; px_rotation rotation; float azimuth, elevation; float tolerance; };
    const Case cases[] = {
        {"yaw 30", {30, 0, 1}, {30, 0, 0}, 0, 0, 1e-4f},
        {"yaw 390 wraps", {30, 0, 1}, {390, 0, 0}, 0, 0, 1e-3f},
        {"yaw -180 wraps to 180", {30, 0, 1}, {-180, 0, 0}, -150, 0, 1e-3f},
        {"left speaker yaw +30", {-30, 0, 1}, {30, 0, 0}, -60, 0, 1e-4f},
        {"pitch 10 lowers a frontal source", {0, 0, 1}, {0, 10, 0}, 0, -10, 0.01f},
        {"roll 90 leaves the front", {0, 0, 1}, {0, 0, 90}, 0, 0, 1e-3f},
        {"roll 30 raises the right", {90, 0, 1}, {0, 0, 30}, 90, 29.97f, 0.01f},
        {"pole", {0, 90, 1}, {0, 0, 0}, 90, 89.94f, 0.005f},
        {"distance ignored", {45, 0, 7}, {0, 0, 0}, 45, 0, 1e-4f},
        {"past the back wraps", {170, 0, 1}, {-20, 0, 0}, -170, 0, 1e-3f},
    };
    for (const auto& c : cases) {
        const px_polar_position out = px_polar_rotate(&c.in, &c.rotation);
        EXPECT_NEAR(out.azimuth, c.azimuth, c.tolerance) << c.name;
        EXPECT_NEAR(out.elevation, c.elevation, c.tolerance) << c.name;
        // Every output has distance 1, including the row whose input distance is 7, so rotation
        // returns a unit-distance direction.
        EXPECT_NEAR(out.distance, 1.0f, 1e-5f) << c.name;
        // Every result, wrapped or not, must lie in (-180, 180].
        EXPECT_GT(out.azimuth, -180.0f) << c.name;
        EXPECT_LE(out.azimuth, 180.0f) << c.name;
    }
}

// A source straight up reads elevation 89.94, just under 90, and its azimuth is exactly 90.
TEST(PolarRotate, PoleReadsJustBelowNinety)
{
    const px_polar_position up{0, 90, 1};
    const px_rotation none{0, 0, 0};
    const auto out = px_polar_rotate(&up, &none);
    EXPECT_LT(out.elevation, 90.0f);
    EXPECT_NEAR(out.elevation, 89.94f, 0.01f);
    EXPECT_EQ(out.azimuth, 90.0f);
}

TEST(PolarRotate, WrapAngleIntoHalfOpenRange)
{
    struct Case { float in, out; };
    // -180 maps to 180 and 180 stays, so the range is open at -180; 540 and -540 both land on 180,
    // and -190 becomes 170.
    const Case cases[] = {{390, 30}, {-180, 180}, {180, 180}, {-190, 170}, {540, 180}, {-540, 180}, {0, 0}, {-170, -170}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(quolt::pexa::wrapAngle(c.in), c.out) << c.in;
}

TEST(CartesianPolar, ConversionsUseTheListenerFrame)
{
    // The x axis points right (azimuth 90). For (-1, 1, 1), azimuth -45 puts y in front and x
    // negative on the left. Elevation atan(1/sqrt 2) = 35.26 puts z up. Converting back restores
    // the same point.
    const px_cartesian_position right{1, 0, 0};
    const auto polar = px_cartesian_to_polar(&right);
    EXPECT_NEAR(polar.azimuth, 90.0f, 1e-5f);
    EXPECT_NEAR(polar.elevation, 0.0f, 1e-5f);
    EXPECT_NEAR(polar.distance, 1.0f, 1e-6f);

    const px_cartesian_position upFrontLeft{-1, 1, 1};
    const auto p = px_cartesian_to_polar(&upFrontLeft);
    EXPECT_NEAR(p.azimuth, -45.0f, 1e-4f);
    EXPECT_NEAR(p.elevation, 35.2644f, 1e-3f);
    const auto back = px_polar_to_cartesian(&p);
    EXPECT_NEAR(back.x, -1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 1.0f, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-5f);
}

TEST(NearestAzimuth, CInterfaceSnapsToTheGrid)
{
    // 180 on a step of 7: the neighbours are 175 (5 away) and 182 (2 away), and 182 wraps to -178.
    // 45 on a step of 90 sits halfway and picks 0. -170 on a step of 30 snaps to -180, which reads
    // as 180.
    struct Case { int azimuth, step, expected; };
    const Case cases[] = {{47, 15, 45}, {45, 90, 0}, {-170, 30, 180}, {180, 7, -178}, {180, 10, 180},
                          {-40, 30, -30}, {50, 30, 60}, {-180, 30, 180}};
    for (const auto& c : cases)
        EXPECT_EQ(px_nearest_azimuth_in_sequence(c.azimuth, c.step), c.expected) << c.azimuth << "/" << c.step;
}

TEST(DistanceLaws, GainCurves)
{
    // Each row names one law through a function pointer. The reverb law steps from 1 at 15 m to
    // 0.625 just beyond it. The reflection law falls from 1 at 7 m to 0.5 at 20 m.
    struct Case { float (*law)(float); float distance; float gain; };
    const Case cases[] = {
        {px_direct_distance_to_gain, -1.0f, 1.0f},
        {px_direct_distance_to_gain, 0.0f, 0.9159f},
        {px_direct_distance_to_gain, 33.0f, 0.0f},
        {px_reflection_distance_to_gain, 7.0f, 1.0f},
        {px_reflection_distance_to_gain, 20.0f, 0.5f},
        {px_reflection_distance_to_gain, 40.0f, 0.0f},
        {px_reverb_distance_to_gain, 15.0f, 1.0f},
        {px_reverb_distance_to_gain, 15.001f, 0.625f},
        {px_reverb_distance_to_gain, 40.0f, 0.0f},
        {px_reverb_distance_to_gain, 50.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.law(c.distance), c.gain, 1e-3f) << c.distance;
    // Beyond 7 m the direct sound fades on top of its distance law.
    const float at20 = 1.0f / (std::pow(20.7f, 0.75f) + 0.3265f) * 0.5f;
    EXPECT_NEAR(px_direct_distance_to_gain(20.0f), at20, 1e-6f);
}

TEST(Rt60, ExtraLevelChangeShortensOrLengthens)
{
    // The base decay is -60 dB over time samples, and the extra change adds changeDb over length
    // samples. For example, 48000/48000/-60 gives -0.00125 - 0.00125 = -0.0025 dB per sample, and
    // -60 / -0.0025 = 24000.
    struct Case { std::size_t time, length; float changeDb; std::size_t expected; };
    const Case cases[] = {
        {48000, 48000, 0.0f, 48000},
        {48000, 48000, -60.0f, 24000},
        {48000, 48000, 30.0f, 96000},
        {1000, 3, -1.0f, 153}, // -60 / (-1/3 - 0.06) = 152.54, rounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(px_calculate_rt60(c.time, c.length, c.changeDb), c.expected) << c.changeDb;
    // +60 dB cancels the base decay exactly, and the result is the largest size_t. A zero time
    // gives 0. A zero length ignores the change and returns the time as given.
    EXPECT_EQ(px_calculate_rt60(48000, 48000, 60.0f), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(px_calculate_rt60(0, 48000, -3.0f), 0u);
    EXPECT_EQ(px_calculate_rt60(48000, 0, -3.0f), 48000u);
}
