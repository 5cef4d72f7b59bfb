#pragma once

// Turns a measured HRIR set into the data file's grid: diffuse-field equalised, low end restored,
// every grid direction filled (full sphere, both ends of each row), resampled to every output
// rate, with the ITD of every point.
//
// Each ear's response is modelled as a minimum-phase filter plus its onset delay. Directions
// between measurements interpolate the magnitudes and the onset delays separately, so no comb
// filtering arises; below the lowest (above the highest) measured ring the response fades toward
// the ring's azimuth average, reaching it at the pole, so nothing is invented there.

#include "tools/veska-data/src/Progress.h"
#include "tools/veska-data/src/Sofa.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace quolt::veskadata
{

// An ear's onset: where its response first reaches this share of its peak.
inline constexpr double onsetThreshold = 0.15;

struct StereoIr
{
    std::vector<float> left;
    std::vector<float> right;
};

struct HrirBuildSettings
{
    int resolution = 5;              // grid step in degrees; must divide 180
    std::vector<int> rates{48000};   // output sample rates in Hz
    unsigned threads = 1;
    double lengthSeconds = 0.0058;   // length of every HRIR
};

struct HrirGrid
{
    int resolution = 0;
    int pointsPerRow = 0;
    std::vector<int> rates;
    std::vector<std::vector<StereoIr>> irs;   // [rate index][grid index]
    std::vector<std::vector<int>> itds;       // [rate index][grid index], samples, > 0: left leads
    std::vector<double> itdSeconds;           // [grid index]

    size_t pointCount() const { return itdSeconds.size(); }
    // Grid index of the point nearest to a direction (degrees, any range).
    size_t nearestIndex(double azimuth, double elevation) const;
};

// Direction (azimuth, elevation) of a loudspeaker as seen from a head turned right by yawDegrees.
std::pair<double, double> relativeDirection(double azimuth, double elevation, double yawDegrees);

// Area weight of every grid point (sum 1) for averages over the sphere; the duplicated column
// at azimuth +180 weighs 0.
std::vector<double> gridAreaWeights(int resolution);

// Throws std::invalid_argument for a resolution that does not divide 180 or an empty rate list.
HrirGrid buildHrirGrid(const MeasuredHrirSet& measured, const HrirBuildSettings& settings,
                       const ProgressFn& progress = {});

}  // namespace quolt::veskadata
