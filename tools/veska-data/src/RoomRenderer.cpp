#include "tools/veska-data/src/RoomRenderer.h"

#include "tools/veska-data/src/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace quolt::veskadata
{
namespace
{

constexpr double crossfadeSeconds = 0.010;   // join of early reflections and late tail
constexpr double endFadeSeconds = 0.020;
constexpr double calibrationSeconds = 0.020;  // window before the join that sets the tail level
constexpr double effectiveEarDistance = 0.22; // m, sets the diffuse-field coherence

struct Vec3
{
    double x, y, z;
};

constexpr double degrees = 180.0 / std::numbers::pi;

Vec3 direction(double azimuth, double elevation)
{
    const double a = azimuth / degrees;
    const double e = elevation / degrees;
    return {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
}

struct AxisImage
{
    double coordinate;
    int hitsLow;
    int hitsHigh;
    double mirror;  // -1 when the image is mirrored along this axis
};

// Images of a coordinate s in [0, size] along one axis, up to `order` reflections.
std::vector<AxisImage> axisImages(double s, double size, int order)
{
    std::vector<AxisImage> images;
    for (int n = -order - 1; n <= order + 1; ++n)
        for (int p = 0; p <= 1; ++p)
        {
            AxisImage image{(1 - 2 * p) * s + 2.0 * n * size, std::abs(n - p), std::abs(n), 1.0 - 2.0 * p};
            if (image.hitsLow + image.hitsHigh <= order)
                images.push_back(image);
        }
    return images;
}

template <typename Fn>
void forEachImage(const RoomConfig& room, double azimuth, double elevation, int order, Fn&& fn)
{
    const Vec3 listener{room.listenerFromLeftWall, room.earHeight, room.length - room.listenerFromFrontWall};
    const Vec3 d = direction(azimuth, elevation);
    const Vec3 source{listener.x + room.speakerDistance * d.x, listener.y + room.speakerDistance * d.y,
                      listener.z + room.speakerDistance * d.z};
    const auto xs = axisImages(source.x, room.width, order);
    const auto ys = axisImages(source.y, room.height, order);
    const auto zs = axisImages(source.z, room.length, order);
    for (const auto& ix : xs)
        for (const auto& iy : ys)
            for (const auto& iz : zs)
            {
                const int hits[SurfaceCount] = {ix.hitsLow, ix.hitsHigh, iy.hitsLow, iy.hitsHigh, iz.hitsLow, iz.hitsHigh};
                int total = 0;
                for (int h : hits)
                    total += h;
                if (total == 0 || total > order)
                    continue;
                const Vec3 v{ix.coordinate - listener.x, iy.coordinate - listener.y, iz.coordinate - listener.z};
                // The sound leaves the real loudspeaker along the image's path mirrored back;
                // the loudspeaker's axis points at the listener.
                const Vec3 emitted{-v.x * ix.mirror, -v.y * iy.mirror, -v.z * iz.mirror};
                const double length = std::sqrt(emitted.x * emitted.x + emitted.y * emitted.y + emitted.z * emitted.z);
                const double offAxis = length > 0.0 ? -(emitted.x * d.x + emitted.y * d.y + emitted.z * d.z) / length : 1.0;
                fn(v, hits, total, offAxis);
            }
}

}  // namespace

double lowestAxialModeHz(const RoomConfig& room)
{
    return room.speedOfSound / (2.0 * std::max({room.width, room.length, room.height}));
}

double diffuseInterauralCoherence(double frequencyHz)
{
    const double x = 2.0 * std::numbers::pi * frequencyHz * effectiveEarDistance / 343.0;
    return x < 1e-9 ? 1.0 : std::sin(x) / x;
}

std::vector<Reflection> imageSources(const RoomConfig& room, double azimuth, double elevation)
{
    std::vector<Reflection> out;
    const double directSeconds = room.speakerDistance / room.speedOfSound;
    std::vector<double> reflectance[SurfaceCount];
    for (int s = 0; s < SurfaceCount; ++s)
        for (double a : room.absorption[static_cast<size_t>(s)])
            reflectance[s].push_back(std::sqrt(1.0 - a));
    forEachImage(room, azimuth, elevation, room.imageSourceOrder, [&](const Vec3& v, const int* hits, int total, double offAxis) {
        const double distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        Reflection r;
        r.delaySeconds = distance / room.speedOfSound - directSeconds;
        r.azimuth = std::atan2(v.x, v.z) * degrees;
        r.elevation = std::atan2(v.y, std::hypot(v.x, v.z)) * degrees;
        r.order = total;
        r.gains.assign(room.bandsHz.size(), room.speakerDistance / distance);
        for (size_t b = 0; b < r.gains.size(); ++b)
            r.gains[b] *= room.speakerDirectivity[b] + (1.0 - room.speakerDirectivity[b]) * offAxis;
        for (int s = 0; s < SurfaceCount; ++s)
            for (size_t b = 0; b < r.gains.size(); ++b)
                r.gains[b] *= std::pow(reflectance[s][b], hits[s]);
        out.push_back(std::move(r));
    });
    std::sort(out.begin(), out.end(), [](const Reflection& a, const Reflection& b) { return a.delaySeconds < b.delaySeconds; });
    return out;
}

double imageSourceMixingTime(const RoomConfig& room, double azimuth, double elevation)
{
    const int next = room.imageSourceOrder + 1;
    double shortest = 1e300;
    forEachImage(room, azimuth, elevation, next, [&](const Vec3& v, const int*, int total, double) {
        if (total == next)
            shortest = std::min(shortest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    });
    return shortest / room.speedOfSound - room.speakerDistance / room.speedOfSound;
}

double roomPartSeconds(const RoomConfig& room, double maxSeconds)
{
    const auto times = eyringReverbTimes(room);
    return std::min(maxSeconds, *std::max_element(times.begin(), times.end()));
}

SpeakerRoom::SpeakerRoom(const RoomConfig& room_, const HrirGrid& hrirs_, size_t rateIndex_, double azimuth,
                         double elevation, uint64_t noiseSeed, double maxSeconds)
    : room(room_), hrirs(hrirs_), rateIndex(rateIndex_), sampleRate(hrirs_.rates.at(rateIndex_))
{
    reflections = imageSources(room, azimuth, elevation);
    mixingTime = imageSourceMixingTime(room, azimuth, elevation);
    const double first = reflections.empty() ? 0.0 : reflections.front().delaySeconds;
    delaySamples = static_cast<int>(std::floor(first * sampleRate));
    partLength = static_cast<size_t>(std::floor(roomPartSeconds(room, maxSeconds) * sampleRate));
    const size_t hrirLength = hrirs.irs[rateIndex].front().left.size();
    // Room for the zero-phase band filters' pre-ringing, which wraps to the discarded end.
    fftSize = nextPowerOfTwo(partLength + hrirLength + static_cast<size_t>(0.03 * sampleRate));
    weights = bandWeights(room.bandsHz, fftSize, sampleRate);

    // Late tail: white noise pair mixed to the diffuse-field coherence, split into bands with
    // power-complementary weights, each band decaying at its own reverberation time.
    std::mt19937_64 random(noiseSeed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> noise[2];
    for (auto& n : noise)
    {
        n.resize(partLength);
        for (double& v : n)
            v = normal(random);
    }
    auto a = forwardFft(noise[0], fftSize);
    auto b = forwardFft(noise[1], fftSize);
    std::vector<Complex> ears[2] = {a, b};
    for (size_t k = 0; k < a.size(); ++k)
    {
        const double gamma = diffuseInterauralCoherence(static_cast<double>(k) * sampleRate / static_cast<double>(fftSize));
        const double common = std::sqrt(0.5 * (1.0 + gamma));
        const double apart = std::sqrt(std::max(0.0, 0.5 * (1.0 - gamma)));
        ears[0][k] = common * a[k] + apart * b[k];
        ears[1][k] = common * a[k] - apart * b[k];
    }
    const auto reverbTimes = eyringReverbTimes(room);
    const double directSeconds = room.speakerDistance / room.speedOfSound;
    // Statistical energy density of the image-source field per sample, relative to the direct sound.
    const double density = 4.0 * std::numbers::pi * room.speedOfSound * room.speakerDistance * room.speakerDistance /
                           (room.volume() * sampleRate);
    for (int ear = 0; ear < 2; ++ear)
    {
        lateTail[ear].assign(partLength, 0.0);
        for (size_t band = 0; band < room.bandsHz.size(); ++band)
        {
            std::vector<Complex> spectrum(ears[ear].size());
            for (size_t k = 0; k < spectrum.size(); ++k)
                spectrum[k] = std::sqrt(weights[band][k]) * ears[ear][k];
            const auto signal = inverseFft(spectrum, fftSize);
            const double decay = 3.0 * std::log(10.0) / reverbTimes[band];  // amplitude, per second
            // A directional loudspeaker feeds the diffuse field with the mean square of its
            // pattern over the sphere: a^2 + (1 - a)^2 / 3.
            const double a = room.speakerDirectivity[band];
            const double statistical = density * (a * a + (1.0 - a) * (1.0 - a) / 3.0);
            const double level = std::sqrt(statistical * calibration(band, statistical * sampleRate, decay, directSeconds));
            for (size_t n = 0; n < partLength; ++n)
            {
                const double sinceDirect = (static_cast<double>(n) + delaySamples) / sampleRate;
                const double u = std::clamp((sinceDirect - (mixingTime - crossfadeSeconds)) / crossfadeSeconds, 0.0, 1.0);
                const double fadeIn = std::sin(0.5 * std::numbers::pi * u);
                lateTail[ear][n] += signal[n] * level * fadeIn * std::exp(-decay * (sinceDirect + directSeconds));
            }
        }
    }

    // The tail stands for reflections beyond the image sources' order, which lost their lowest
    // frequencies at every boundary they met.
    for (auto& tail : lateTail)
        for (int hit = 0; hit <= room.imageSourceOrder; ++hit)
            boundaryHighPass(tail);
    speakerResponse.resize(fftSize / 2 + 1);
    for (size_t k = 0; k < speakerResponse.size(); ++k)
        speakerResponse[k] = butterworthHighPass(static_cast<double>(k) * sampleRate / static_cast<double>(fftSize),
                                                 room.speakerHighPassHz, room.speakerHighPassOrder);
}

void SpeakerRoom::boundaryHighPass(std::span<double> x) const
{
    // Second order: a yielding boundary is a mass on a spring.
    const double corner = lowestAxialModeHz(room);
    firstOrderHighPass(x, corner, sampleRate);
    firstOrderHighPass(x, corner, sampleRate);
}

double SpeakerRoom::calibration(size_t band, double densityPerSecond, double amplitudeDecay, double directSeconds) const
{
    // Energy of the image sources just before the join against the statistical model over the
    // same window. Early reflections that leave the loudspeaker near its axis can make the real
    // field denser than the diffuse average; the tail continues what the reflections reached.
    const double end = mixingTime - crossfadeSeconds;
    const double start = end - calibrationSeconds;
    if (start <= 0.0)
        return 1.0;
    double measured = 0.0;
    for (const auto& r : reflections)
        if (r.delaySeconds >= start && r.delaySeconds < end)
            measured += r.gains[band] * r.gains[band];
    const double k = 2.0 * amplitudeDecay;
    const double expected = densityPerSecond / k * (std::exp(-k * (start + directSeconds)) - std::exp(-k * (end + directSeconds)));
    if (!(measured > 0.0) || !(expected > 0.0))
        return 1.0;
    return std::clamp(measured / expected, 0.25, 4.0);
}

RoomPart SpeakerRoom::render(double orientationDegrees) const
{
    const size_t bands = room.bandsHz.size();
    // The lowest band is kept per reflection order, for the boundaries' low-frequency loss (it
    // acts far below that band's upper crossover, so the other bands need no such split).
    std::vector<std::vector<double>> early[2];
    std::vector<std::vector<double>> lowest[2];
    for (int ear = 0; ear < 2; ++ear)
    {
        early[ear].assign(bands, std::vector<double>(fftSize, 0.0));
        lowest[ear].assign(static_cast<size_t>(room.imageSourceOrder), std::vector<double>(fftSize, 0.0));
    }
    const double yaw = orientationDegrees / degrees;
    const double cy = std::cos(yaw);
    const double sy = std::sin(yaw);
    for (const auto& r : reflections)
    {
        if (r.delaySeconds >= mixingTime)
            break;
        const double u = std::clamp((r.delaySeconds - (mixingTime - crossfadeSeconds)) / crossfadeSeconds, 0.0, 1.0);
        const double fadeOut = std::cos(0.5 * std::numbers::pi * u);
        // Arrival direction relative to the turned head.
        const Vec3 v = direction(r.azimuth, r.elevation);
        const double x = v.x * cy - v.z * sy;
        const double z = v.x * sy + v.z * cy;
        const double azimuth = std::atan2(x, z) * degrees;
        const double elevation = std::atan2(v.y, std::hypot(x, z)) * degrees;
        const StereoIr& hrir = hrirs.irs[rateIndex][hrirs.nearestIndex(azimuth, elevation)];
        const long start = std::lround(r.delaySeconds * sampleRate) - delaySamples;
        if (start < 0 || static_cast<size_t>(start) >= partLength)
            continue;
        for (size_t b = 0; b < bands; ++b)
        {
            const double g = r.gains[b] * fadeOut;
            auto& target0 = b == 0 ? lowest[0][static_cast<size_t>(r.order - 1)] : early[0][b];
            auto& target1 = b == 0 ? lowest[1][static_cast<size_t>(r.order - 1)] : early[1][b];
            double* left = target0.data() + start;
            double* right = target1.data() + start;
            const size_t count = std::min(hrir.left.size(), fftSize - static_cast<size_t>(start));
            for (size_t k = 0; k < count; ++k)
            {
                left[k] += g * hrir.left[k];
                right[k] += g * hrir.right[k];
            }
        }
    }
    RoomPart part;
    part.roomPartDelaySamples = delaySamples;
    for (int ear = 0; ear < 2; ++ear)
    {
        // Horner's scheme: a reflection of order k passes the boundary high-pass k times.
        auto& low = early[ear][0];
        for (size_t k = lowest[ear].size(); k-- > 0;)
        {
            for (size_t n = 0; n < fftSize; ++n)
                low[n] += lowest[ear][k][n];
            boundaryHighPass(low);
        }
        std::vector<Complex> sum(fftSize / 2 + 1, Complex(0.0, 0.0));
        for (size_t b = 0; b < bands; ++b)
        {
            const auto spectrum = forwardFft(early[ear][b], fftSize);
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += weights[b][k] * spectrum[k];
        }
        auto signal = inverseFft(sum, fftSize);
        signal.resize(partLength);
        for (size_t n = 0; n < partLength; ++n)
            signal[n] += lateTail[ear][n];
        // The loudspeaker's roll-off, on the part as stored: applied before the cut to the
        // part's length, the band filters' pre-ringing cut off with it would leave a DC offset.
        auto spectrum = forwardFft(signal, fftSize);
        for (size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] *= speakerResponse[k];
        signal = inverseFft(spectrum, fftSize);
        signal.resize(partLength);
        fadeOutTail(signal, static_cast<size_t>(endFadeSeconds * sampleRate));
        auto& out = ear == 0 ? part.ir.left : part.ir.right;
        out.assign(signal.begin(), signal.end());
    }
    return part;
}

}  // namespace quolt::veskadata
