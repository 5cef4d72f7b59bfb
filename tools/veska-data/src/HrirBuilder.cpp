#include "tools/veska-data/src/HrirBuilder.h"

#include "tools/veska-data/src/Parallel.h"
#include "tools/veska-data/src/Resample.h"
#include "tools/veska-data/src/Spectrum.h"
#include "vellserial/writer/DatWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace quolt::veskadata
{
namespace
{

constexpr double leadSeconds = 0.00025;      // earliest onset in the output, room for resampling
constexpr double lowEndFlatHz = 200.0;       // below this the response is held flat ...
constexpr double lowEndBlendHz = 100.0;      // ... fully from here down
constexpr double maxBoostDb = 20.0;          // regularisation of the diffuse-field inverse
constexpr double bandEdgeStartHz = 20000.0;  // raised-cosine fade to zero at the source Nyquist

double wrapAzimuth(double az)
{
    az = std::fmod(az, 360.0);
    if (az <= -180.0)
        az += 360.0;
    if (az > 180.0)
        az -= 360.0;
    return az;
}

struct Ring
{
    double elevation = 0.0;
    std::vector<size_t> members;  // sorted by azimuth
    size_t mean = 0;              // index of the ring's azimuth average among the entries
};

// Measured magnitudes and onsets plus one averaged entry per ring, addressed alike.
struct Entries
{
    size_t bins = 0;
    std::vector<std::vector<double>> magnitude[2];
    std::vector<double> onset[2];  // samples at the source rate
    std::vector<double> azimuth;
};

using Weights = std::vector<std::pair<size_t, double>>;

class Interpolator
{
public:
    Interpolator(const MeasuredHrirSet& measured, size_t fftSize)
    {
        const size_t count = measured.directions.size();
        entries.bins = fftSize / 2 + 1;
        std::map<long, std::vector<size_t>> byElevation;
        for (size_t i = 0; i < count; ++i)
        {
            const auto& d = measured.directions[i];
            entries.azimuth.push_back(d.azimuth);
            for (int ear = 0; ear < 2; ++ear)
            {
                const auto& ir = ear == 0 ? d.left : d.right;
                auto spectrum = forwardFft(ir, fftSize);
                std::vector<double> mag(spectrum.size());
                for (size_t k = 0; k < mag.size(); ++k)
                    mag[k] = std::abs(spectrum[k]);
                entries.magnitude[ear].push_back(std::move(mag));
                entries.onset[ear].push_back(onsetSample(ir, onsetThreshold));
            }
            byElevation[std::lround(d.elevation * 10.0)].push_back(i);
        }
        for (auto& [key, members] : byElevation)
        {
            Ring ring;
            ring.elevation = static_cast<double>(key) / 10.0;
            std::sort(members.begin(), members.end(),
                      [&](size_t a, size_t b) { return entries.azimuth[a] < entries.azimuth[b]; });
            ring.members = members;
            ring.mean = entries.azimuth.size();
            entries.azimuth.push_back(0.0);
            for (int ear = 0; ear < 2; ++ear)
            {
                std::vector<double> mean(entries.bins, 0.0);
                double onset = 0.0;
                for (size_t m : members)
                {
                    for (size_t k = 0; k < entries.bins; ++k)
                        mean[k] += entries.magnitude[ear][m][k];
                    onset += entries.onset[ear][m];
                }
                for (double& v : mean)
                    v /= static_cast<double>(members.size());
                entries.magnitude[ear].push_back(std::move(mean));
                entries.onset[ear].push_back(onset / static_cast<double>(members.size()));
            }
            rings.push_back(std::move(ring));
        }
        for (int ear = 0; ear < 2; ++ear)
            for (double o : entries.onset[ear])
                earliestOnset = std::min(earliestOnset, o);
    }

    Weights weightsAt(double azimuth, double elevation) const
    {
        Weights w;
        const Ring& bottom = rings.front();
        const Ring& top = rings.back();
        if (elevation <= bottom.elevation)
        {
            const double t = bottom.elevation > -89.9 ? (bottom.elevation - elevation) / (bottom.elevation + 90.0) : 0.0;
            addRing(w, bottom, azimuth, 1.0 - t);
            w.emplace_back(bottom.mean, t);
            return w;
        }
        if (elevation >= top.elevation)
        {
            const double t = top.elevation < 89.9 ? (elevation - top.elevation) / (90.0 - top.elevation) : 0.0;
            addRing(w, top, azimuth, 1.0 - t);
            w.emplace_back(top.mean, t);
            return w;
        }
        size_t upper = 1;
        while (rings[upper].elevation < elevation)
            ++upper;
        const Ring& below = rings[upper - 1];
        const Ring& above = rings[upper];
        const double t = (elevation - below.elevation) / (above.elevation - below.elevation);
        addRing(w, below, azimuth, 1.0 - t);
        addRing(w, above, azimuth, t);
        return w;
    }

    const Entries& data() const { return entries; }
    double earliest() const { return earliestOnset; }

private:
    void addRing(Weights& w, const Ring& ring, double azimuth, double scale) const
    {
        if (scale <= 0.0)
            return;
        const auto& m = ring.members;
        if (m.size() == 1)
        {
            w.emplace_back(m[0], scale);
            return;
        }
        azimuth = wrapAzimuth(azimuth);
        // Neighbours on the circle: the last member below or at the azimuth and the next one.
        size_t hi = 0;
        while (hi < m.size() && entries.azimuth[m[hi]] <= azimuth)
            ++hi;
        const size_t lo = (hi + m.size() - 1) % m.size();
        hi %= m.size();
        double span = entries.azimuth[m[hi]] - entries.azimuth[m[lo]];
        double offset = azimuth - entries.azimuth[m[lo]];
        if (span <= 0.0)
            span += 360.0;
        if (offset < 0.0)
            offset += 360.0;
        const double t = span > 0.0 ? std::clamp(offset / span, 0.0, 1.0) : 0.0;
        w.emplace_back(m[lo], scale * (1.0 - t));
        w.emplace_back(m[hi], scale * t);
    }

    Entries entries;
    std::vector<Ring> rings;
    double earliestOnset = 1e300;
};

}  // namespace

size_t HrirGrid::nearestIndex(double azimuth, double elevation) const
{
    const int s = resolution;
    const int rows = 180 / s + 1;
    const long row = std::clamp<long>(std::lround((std::clamp(elevation, -90.0, 90.0) + 90.0) / s), 0, rows - 1);
    const long column = std::clamp<long>(std::lround((wrapAzimuth(azimuth) + 180.0) / s), 0, pointsPerRow - 1);
    return static_cast<size_t>(row * pointsPerRow + column);
}

std::vector<double> gridAreaWeights(int resolution)
{
    const int count = vellserial::writer::hrirGridEntryCount(resolution);
    const int n = vellserial::writer::hrirGridPointsPerRow(resolution);
    std::vector<double> weights(static_cast<size_t>(count), 0.0);
    const double half = resolution * 0.5 * std::numbers::pi / 180.0;
    double total = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto [az, el] = vellserial::writer::hrirGridDirection(resolution, i);
        if (i % n == n - 1 && n > 1)
            continue;  // +180 duplicates -180
        const double e = el * std::numbers::pi / 180.0;
        const double band = std::sin(std::min(e + half, std::numbers::pi / 2)) - std::sin(std::max(e - half, -std::numbers::pi / 2));
        weights[static_cast<size_t>(i)] = band;
        total += band;
    }
    for (double& w : weights)
        w /= total;
    return weights;
}

HrirGrid buildHrirGrid(const MeasuredHrirSet& measured, const HrirBuildSettings& settings,
                       const ProgressFn& progress)
{
    const int s = settings.resolution;
    if (s < 1 || s > 90 || 180 % s != 0)
        throw std::invalid_argument("HRIR grid resolution must divide 180 (1 to 90 degrees)");
    if (settings.rates.empty())
        throw std::invalid_argument("no output sample rate");
    if (measured.directions.empty() || !(measured.sampleRate > 0.0))
        throw std::invalid_argument("empty measured HRIR set");

    const double fs = measured.sampleRate;
    size_t measuredLength = 0;
    for (const auto& d : measured.directions)
        measuredLength = std::max(measuredLength, d.left.size());
    const size_t fftSize = std::max<size_t>(2048, nextPowerOfTwo(2 * measuredLength));
    const size_t bins = fftSize / 2 + 1;
    const Interpolator interpolator(measured, fftSize);
    const Entries& entries = interpolator.data();

    HrirGrid grid;
    grid.resolution = s;
    grid.pointsPerRow = vellserial::writer::hrirGridPointsPerRow(s);
    grid.rates = settings.rates;
    const size_t points = static_cast<size_t>(vellserial::writer::hrirGridEntryCount(s));

    // 1. Fill the grid: interpolated magnitudes and onsets.
    std::vector<std::vector<double>> magnitude[2];
    std::vector<double> onset[2];
    for (int ear = 0; ear < 2; ++ear)
    {
        magnitude[ear].assign(points, {});
        onset[ear].assign(points, 0.0);
    }
    parallelFor(points, settings.threads, [&](size_t i) {
        const auto [az, el] = vellserial::writer::hrirGridDirection(s, static_cast<int>(i));
        const Weights w = interpolator.weightsAt(az, el);
        for (int ear = 0; ear < 2; ++ear)
        {
            std::vector<double> mag(bins, 0.0);
            double o = 0.0;
            for (const auto& [entry, weight] : w)
            {
                const auto& source = entries.magnitude[ear][entry];
                for (size_t k = 0; k < bins; ++k)
                    mag[k] += weight * source[k];
                o += weight * entries.onset[ear][entry];
            }
            magnitude[ear][i] = std::move(mag);
            onset[ear][i] = o;
        }
    });

    // 2. Diffuse-field equalisation: area-weighted energy average of both ears, smoothed,
    //    inverted with a boost limit.
    const std::vector<double> area = gridAreaWeights(s);
    std::vector<double> power(bins, 0.0);
    for (size_t i = 0; i < points; ++i)
        for (int ear = 0; ear < 2; ++ear)
            for (size_t k = 0; k < bins; ++k)
                power[k] += 0.5 * area[i] * magnitude[ear][i][k] * magnitude[ear][i][k];
    std::vector<double> smoothed(bins, 0.0);
    const double binHz = fs / static_cast<double>(fftSize);
    for (size_t k = 0; k < bins; ++k)
    {
        // Sixth-octave smoothing keeps the inverse free of narrow peaks.
        const double f = std::max(static_cast<double>(k), 1.0) * binHz;
        const size_t lo = static_cast<size_t>(std::floor(f * std::pow(2.0, -1.0 / 12.0) / binHz));
        const size_t hi = std::min(bins - 1, static_cast<size_t>(std::ceil(f * std::pow(2.0, 1.0 / 12.0) / binHz)));
        double sum = 0.0;
        for (size_t j = lo; j <= hi; ++j)
            sum += power[j];
        smoothed[k] = sum / static_cast<double>(hi - lo + 1);
    }
    double reference = 0.0;  // the average level of the reliable band sets the boost limit
    size_t referenceCount = 0;
    for (size_t k = 0; k < bins; ++k)
    {
        const double f = static_cast<double>(k) * binHz;
        if (f >= 500.0 && f <= 8000.0)
        {
            reference += smoothed[k];
            ++referenceCount;
        }
    }
    reference /= static_cast<double>(std::max<size_t>(referenceCount, 1));
    const double floorPower = reference * std::pow(10.0, -maxBoostDb / 10.0);
    std::vector<double> inverse(bins);
    for (size_t k = 0; k < bins; ++k)
        inverse[k] = 1.0 / std::sqrt(std::max(smoothed[k], floorPower));

    // 3. Apply the equaliser, hold the low end flat and band-limit below the source Nyquist.
    const size_t flatBin = static_cast<size_t>(std::lround(lowEndFlatHz / binHz));
    parallelFor(points, settings.threads, [&](size_t i) {
        for (int ear = 0; ear < 2; ++ear)
        {
            auto& mag = magnitude[ear][i];
            for (size_t k = 0; k < bins; ++k)
                mag[k] *= inverse[k];
            const double held = mag[std::min(flatBin, bins - 1)];
            for (size_t k = 0; k < bins; ++k)
            {
                const double f = static_cast<double>(k) * binHz;
                if (f < lowEndFlatHz)
                {
                    const double t = std::clamp((f - lowEndBlendHz) / (lowEndFlatHz - lowEndBlendHz), 0.0, 1.0);
                    const double blend = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
                    mag[k] = blend * mag[k] + (1.0 - blend) * held;
                }
                else if (f > bandEdgeStartHz)
                {
                    const double t = std::clamp((f - bandEdgeStartHz) / (0.5 * fs - bandEdgeStartHz), 0.0, 1.0);
                    mag[k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * t);
                }
            }
        }
    });

    // 4. Minimum phase plus onset delay at the source rate, then every output rate.
    const double lead = leadSeconds * fs - interpolator.earliest();
    const size_t sourceLength = static_cast<size_t>(std::lround(settings.lengthSeconds * fs));
    grid.irs.assign(grid.rates.size(), std::vector<StereoIr>(points));
    grid.itds.assign(grid.rates.size(), std::vector<int>(points, 0));
    grid.itdSeconds.assign(points, 0.0);
    std::atomic<size_t> done{0};
    parallelFor(points, settings.threads, [&](size_t i) {
        std::vector<double> source[2];
        for (int ear = 0; ear < 2; ++ear)
        {
            auto spectrum = minimumPhaseSpectrum(magnitude[ear][i], fftSize);
            applyDelay(spectrum, fftSize, onset[ear][i] + lead);
            auto ir = inverseFft(spectrum, fftSize);
            ir.resize(sourceLength);
            fadeOutTail(ir, sourceLength / 8);
            source[ear] = std::move(ir);
        }
        grid.itdSeconds[i] = (onset[1][i] - onset[0][i]) / fs;
        for (size_t r = 0; r < grid.rates.size(); ++r)
        {
            const double rate = grid.rates[r];
            const size_t length = static_cast<size_t>(std::lround(settings.lengthSeconds * rate));
            for (int ear = 0; ear < 2; ++ear)
            {
                // The resampler keeps sample values (a signal's level); an impulse response keeps
                // its filter gain only when scaled by the rate ratio as well.
                auto converted = resample(source[ear], fs, rate, length);
                auto& out = ear == 0 ? grid.irs[r][i].left : grid.irs[r][i].right;
                out.resize(converted.size());
                std::transform(converted.begin(), converted.end(), out.begin(),
                               [g = fs / rate](double x) { return static_cast<float>(x * g); });
            }
            grid.itds[r][i] = static_cast<int>(std::lround(grid.itdSeconds[i] * rate));
        }
        const size_t finished = ++done;
        if (progress && (finished % 64 == 0 || finished == points))
            progress("HRIR grid", finished, points);
    });
    return grid;
}

std::pair<double, double> relativeDirection(double azimuth, double elevation, double yawDegrees)
{
    const double r = std::numbers::pi / 180.0;
    const double x = std::cos(elevation * r) * std::sin(azimuth * r);
    const double y = std::sin(elevation * r);
    const double z = std::cos(elevation * r) * std::cos(azimuth * r);
    const double x1 = x * std::cos(yawDegrees * r) - z * std::sin(yawDegrees * r);
    const double z1 = x * std::sin(yawDegrees * r) + z * std::cos(yawDegrees * r);
    return {std::atan2(x1, z1) / r, std::atan2(y, std::hypot(x1, z1)) / r};
}

}  // namespace quolt::veskadata
