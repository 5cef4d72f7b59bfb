#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-data/src/HrirBuilder.h"
#include "tools/veska-data/src/Sofa.h"
#include "tools/veska-data/src/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace quolt::veskadata
{
namespace
{

using mirova::test::TemporaryDirectory;

constexpr double rate = 48000.0;

// Onset delays (samples) of a spherical-head-like set: the nearer ear leads by up to 10 samples.
double delay(int ear, double azimuth, double elevation)
{
    const double lateral = std::sin(azimuth * std::numbers::pi / 180.0) * std::cos(elevation * std::numbers::pi / 180.0);
    return 40.0 + (ear == 0 ? 10.0 : -10.0) * lateral;
}

// Pure delayed impulses on rings every 30 degrees between -40 and 40 degrees elevation, plus the
// zenith: every magnitude is flat, only the onsets differ.
MeasuredHrirSet impulseSet()
{
    MeasuredHrirSet set;
    set.sampleRate = rate;
    auto add = [&](double az, double el) {
        MeasuredDirection d;
        d.azimuth = az;
        d.elevation = el;
        d.left.assign(256, 0.0);
        d.right.assign(256, 0.0);
        d.left[static_cast<size_t>(std::lround(delay(0, az, el)))] = 1.0;
        d.right[static_cast<size_t>(std::lround(delay(1, az, el)))] = 1.0;
        set.directions.push_back(d);
    };
    for (int el : {-40, 0, 40})
        for (int az = -150; az <= 180; az += 30)
            add(az, el);
    add(0, 90);
    return set;
}

class ImpulseGrid : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        HrirBuildSettings settings;
        settings.resolution = 5;
        settings.rates = {48000};
        grid = new HrirGrid(buildHrirGrid(impulseSet(), settings));
    }
    static void TearDownTestSuite() { delete grid; }
    static double itdSamples(double az, double el) { return grid->itdSeconds[grid->nearestIndex(az, el)] * rate; }
    static HrirGrid* grid;
};

HrirGrid* ImpulseGrid::grid = nullptr;

TEST_F(ImpulseGrid, CoversTheWholeSphereWithBothRowEnds)
{
    EXPECT_EQ(grid->pointCount(), 37u * 73u);
    EXPECT_EQ(grid->irs[0].size(), grid->pointCount());
    // Both ends of a row describe the same direction.
    const size_t minus = 18 * 73;  // row of elevation 0, azimuth -180
    const size_t plus = minus + 72;
    EXPECT_EQ(grid->irs[0][minus].left, grid->irs[0][plus].left);
}

TEST_F(ImpulseGrid, InterpolatesOnsetsNotWaveforms)
{
    // Halfway between measured azimuths the response is one impulse at the interpolated onset:
    // flat magnitude (no comb filter from two half impulses) and the halfway ITD.
    for (double az : {15.0, 45.0, -75.0})
    {
        const StereoIr& ir = grid->irs[0][grid->nearestIndex(az, 0.0)];
        for (const auto* ear : {&ir.left, &ir.right})
        {
            const auto spectrum = forwardFft(std::vector<double>(ear->begin(), ear->end()), 4096);
            double lo = 1e9, hi = -1e9;
            for (double f = 200.0; f <= 16000.0; f *= 1.1)
            {
                const double db = 20.0 * std::log10(std::abs(spectrum[static_cast<size_t>(f * 4096 / rate)]));
                lo = std::min(lo, db);
                hi = std::max(hi, db);
            }
            EXPECT_LT(hi - lo, 1.0) << az;
        }
        const double left = delay(0, az - 15.0, 0.0) + delay(0, az + 15.0, 0.0);
        const double right = delay(1, az - 15.0, 0.0) + delay(1, az + 15.0, 0.0);
        EXPECT_NEAR(itdSamples(az, 0.0), 0.5 * (right - left), 0.6) << az;
    }
}

TEST_F(ImpulseGrid, ItdIsPositiveForSourcesOnTheLeft)
{
    EXPECT_NEAR(itdSamples(-90.0, 0.0), 20.0, 0.6);
    EXPECT_NEAR(itdSamples(90.0, 0.0), -20.0, 0.6);
    EXPECT_NEAR(itdSamples(0.0, 0.0), 0.0, 0.1);
    EXPECT_EQ(grid->itds[0][grid->nearestIndex(-90.0, 0.0)], 20);
}

TEST_F(ImpulseGrid, BelowTheLowestRingTheResponseFadesToTheRingAverage)
{
    // Measured down to -40 only: the ITD shrinks smoothly to 0 at the nadir, never grows.
    double previous = std::abs(itdSamples(-90.0, -40.0));
    EXPECT_GT(previous, 10.0);
    for (int el = -45; el >= -90; el -= 5)
    {
        const double itd = std::abs(itdSamples(-90.0, el));
        EXPECT_LE(itd, previous + 1e-9) << el;
        previous = itd;
    }
    EXPECT_NEAR(itdSamples(-90.0, -90.0), 0.0, 0.1);
    EXPECT_NEAR(itdSamples(45.0, -90.0), 0.0, 0.1);
}

TEST(HrirGrid, RejectsResolutionsThatDoNotTileTheSphere)
{
    HrirBuildSettings settings;
    for (int bad : {0, 7, 100, -5})
    {
        settings.resolution = bad;
        EXPECT_THROW(buildHrirGrid(impulseSet(), settings), std::invalid_argument) << bad;
    }
}

TEST(Sofa, ReadsTheDefaultSetInOurAngleConvention)
{
    const MeasuredHrirSet set = loadSofa(defaultSofaPath);
    EXPECT_EQ(set.sampleRate, 44100.0);
    EXPECT_EQ(set.directions.size(), 710u);
    // SOFA azimuth runs counter-clockwise; ours is positive to the right. A source at our +90
    // reaches the right ear louder.
    for (const auto& d : set.directions)
        if (std::abs(d.elevation) < 0.1 && std::abs(d.azimuth - 90.0) < 0.1)
        {
            double left = 0.0, right = 0.0;
            for (size_t i = 0; i < d.left.size(); ++i)
                left += d.left[i] * d.left[i], right += d.right[i] * d.right[i];
            EXPECT_GT(right, 4.0 * left);
        }
}

TEST(Sofa, ReportsFilesItCannotUse)
{
    EXPECT_THROW(loadSofa("/nonexistent/set.sofa"), SofaException);
    const TemporaryDirectory dir("veska-not-sofa");
    const auto path = dir.file("set.sofa");
    std::ofstream(path) << "not a SOFA file\n";
    EXPECT_THROW(loadSofa(path), SofaException);
}

}  // namespace
}  // namespace quolt::veskadata
