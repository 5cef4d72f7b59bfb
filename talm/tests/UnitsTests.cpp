/*
 * Tests the Samples count type's millisecond conversion, saturating arithmetic and comparisons,
 * and the conversions between decibels and amplitude. It also tests free helpers for powers of
 * two, relative equality, factorials, durations in samples and the nearest azimuth on a step grid.
 * Table cases list each input with its expected result, so edges such as zero, negatives,
 * truncation and ties are checked one by one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "talm/Math.h"
#include "talm/Units.h"

using talm::units::Samples;
namespace level = talm::units::level;

TEST(Samples, MillisecondConversionNeedsASampleRate)
{
    // 48 samples at 48000 Hz is exactly 1 ms; the same count without a rate throws.
    EXPECT_FLOAT_EQ(static_cast<float>(Samples(48, 48000)), 1.0f);
    EXPECT_THROW((void)Samples(1000, 0).toMs(), talm::units::NoSamplerate);
}

TEST(Samples, DurationConstructorTruncatesInSinglePrecision)
{
    EXPECT_EQ(Samples(1.0f, 48000).count(), 48u);
    // 44100 * 103 / 1000 = 4542.3 in single precision, truncated to 4542; 0.01 ms at 48000 Hz is
    // 0.48 samples and truncates to 0.
    EXPECT_EQ(Samples(103.0f, 44100).count(), 4542u);
    EXPECT_EQ(Samples(0.01f, 48000).count(), 0u);
    EXPECT_EQ(Samples(1.0f, 48000).sampleRate(), 48000);
}

TEST(Samples, ArithmeticKeepsLeftRateSaturatesAndTruncates)
{
    const Samples five(5, 48000);
    // 5 - 7 clamps to 0, and the left rate 48000 survives subtracting a count at 44100.
    EXPECT_EQ((five - 7).count(), 0u);
    EXPECT_EQ((five - Samples(7, 44100)).count(), 0u);
    EXPECT_EQ((five - Samples(7, 44100)).sampleRate(), 48000);
    EXPECT_EQ((five + Samples(3, 44100)), Samples(8, 48000));
    // 5 * 2.9 = 14.5 truncates to 14 and 5 / 2.0 = 2.5 to 2; a negative factor and a zero divisor
    // both give 0.
    EXPECT_EQ((five * 2.9).count(), 14u);
    EXPECT_EQ((five / 2.0f).count(), 2u);
    EXPECT_EQ((five * 3).count(), 15u);
    EXPECT_EQ((five / 2).count(), 2u);
    EXPECT_EQ((five + -2).count(), 3u);
    EXPECT_EQ((five * -1.0).count(), 0u);
    EXPECT_EQ((five / 0).count(), 0u);
    Samples s(10, 96000);
    // Subtracting an unsigned 20 from 10 clamps at 0 and keeps the 96000 rate.
    s -= 20u;
    EXPECT_EQ(s, Samples(0, 96000));
    s += short(4);
    EXPECT_EQ(s.count(), 4u);
}

TEST(Samples, ComparisonsWithNumbersLookAtTheCountOnly)
{
    const Samples s(10, 48000);
    EXPECT_TRUE(s == 10u);
    EXPECT_TRUE(s != 11);
    EXPECT_TRUE(s < 11);
    EXPECT_TRUE(s <= 10);
    EXPECT_TRUE(s > 9ul);
    EXPECT_TRUE(s >= 10);
    // A negative number never equals a count, and a different rate makes two Samples unequal even
    // when their counts match.
    EXPECT_FALSE(s == -10);
    EXPECT_NE(s, Samples(10, 44100));
}

TEST(Levels, ConvertBetweenDecibelsAndAmplitude)
{
    // 10^(-6/20) is about 0.501187 and 20 * log10(2) about 6.0206.
    EXPECT_NEAR(level::Amplitude<float>(level::Db<float>(-6.0f)).value(), 0.501187f, 1e-6f);
    EXPECT_NEAR(level::Db<double>(level::Amplitude<double>(2.0)).value(), 6.0206, 1e-4);
    // log10(0) gives minus infinity, while a negative amplitude takes the fixed -150 dB branch.
    EXPECT_EQ(level::Db<float>(level::Amplitude<float>(0.0f)).value(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(level::Db<float>(level::Amplitude<float>(-0.5f)).value(), -150.0f);
    EXPECT_EQ(level::Db<float>(3.0f) + level::Db<float>(2.0f), level::Db<float>(5.0f));
    // An amplitude of 0 is expected to map to the -120 floor in decibels, and the floor to a gain
    // of 0; +20 dB is a gain of 10.
    EXPECT_EQ(talm::Volume::decibel(0.0f, -120.0f), -120.0f);
    EXPECT_EQ(talm::Volume::gain(-120.0f, -120.0f), 0.0f);
    EXPECT_NEAR(talm::Volume::gain(20.0f, -120.0f), 10.0f, 1e-5f);
}

TEST(FreeHelpers, PowersOfTwo)
{
    struct Case { int n; int next; bool power; };
    // nextPowerOfTwo is expected to return the next power strictly above n, or 1 for n <= 0, and 1
    // does not count as a power of two.
    const Case cases[] = {
        {0, 1, false}, {1, 2, false}, {2, 4, true}, {3, 4, false}, {512, 1024, true},
        {1023, 1024, false}, {1024, 2048, true}, {-5, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(talm::nextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(talm::isPowerOfTwo(c.n), c.power) << c.n;
    }
    // Floating inputs are rounded first: 3.7 becomes 4, 1.2 becomes 1, and 511.6 becomes 512,
    // whose next power is 1024.
    EXPECT_TRUE(talm::isPowerOfTwo(3.7));   // rounds to 4
    EXPECT_FALSE(talm::isPowerOfTwo(1.2));  // rounds to 1
    EXPECT_EQ(talm::nextPowerOfTwo(511.6), 1024.0);
}

TEST(FreeHelpers, IsEqualIsRelative)
{
    // The comparison is relative: 0 and 1e-30 differ although both are tiny, while 1 and 1 + 1e-7
    // agree in float.
    EXPECT_FALSE(talm::isEqual(0.0, 1e-30));
    EXPECT_TRUE(talm::isEqual(0.0, 0.0));
    EXPECT_TRUE(talm::isEqual(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(talm::isEqual(1.0f, 1.001f));
}

TEST(FreeHelpers, FactorialAndSquare)
{
    EXPECT_EQ(talm::factorial(5), 120);
    EXPECT_EQ(talm::factorial(0), 1);
    // Negative input gives 1, and 4.9 is taken as 4, giving 24.
    EXPECT_EQ(talm::factorial(-3), 1);
    EXPECT_EQ(talm::factorial(4.9), 24.0);
    EXPECT_EQ(talm::square(-3), 9);
}

TEST(FreeHelpers, SampleDurationsTruncate)
{
    using namespace std::chrono;
    // 1.5 ms at 44100 Hz is 66.15 samples, truncated to 66; 47 samples at 48000 Hz is 0.98 ms,
    // truncated to 0, and 95999 samples truncate to 1 second.
    EXPECT_EQ(talm::SampleDuration::toSamples(duration<double, std::milli>(1.5), 44100.0), 66u);
    EXPECT_EQ(talm::SampleDuration::toSamples(seconds(2), 48000.0), 96000u);
    EXPECT_EQ(talm::SampleDuration::toSamples(minutes(1), 100.0), 6000u);
    EXPECT_EQ(talm::SampleDuration::toDuration<milliseconds>(47, 48000.0).count(), 0);
    EXPECT_EQ(talm::SampleDuration::toDuration<milliseconds>(96, 48000.0).count(), 2);
    EXPECT_EQ(talm::SampleDuration::toDuration<seconds>(95999, 48000.0).count(), 1);
    EXPECT_EQ(talm::SampleDuration::toDuration<minutes>(6000, 100.0).count(), 1);
}

TEST(NearestAzimuth, EarlierCandidateWinsTiesAndCandidatesWrap)
{
    struct Case { int azimuth; int step; int expected; };
    // 47 with step 15 lies between 45 and 60 and takes 45; 45 with step 90 ties between 0 and 90,
    // and the earlier 0 wins; -170 with step 30 is nearest -180, reported as 180; 180 with step 7
    // is nearest 182, wrapped to -178.
    const Case cases[] = {
        {47, 15, 45}, {45, 90, 0}, {-170, 30, 180}, {180, 7, -178}, {180, 10, 180},
        {0, 30, 0}, {-40, -30, -30}, {-45, 90, 0}, {359, 30, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(talm::getNearestAzimuthInSequence(c.azimuth, c.step), c.expected) << c.azimuth << "/" << c.step;
        EXPECT_EQ(talm::getNearestAzimuthInSequence(float(c.azimuth), float(c.step)), float(c.expected))
            << c.azimuth << "/" << c.step;
    }
    EXPECT_EQ(talm::getNearestAzimuthInSequence(47.0f, 15.9f), 45.0f); // step truncated to 15
    // A step of 0 returns the azimuth unchanged.
    EXPECT_EQ(talm::getNearestAzimuthInSequence(47, 0), 47);
}
