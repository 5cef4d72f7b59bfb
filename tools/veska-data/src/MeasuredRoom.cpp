#include "tools/veska-data/src/MeasuredRoom.h"

#include "tools/veska-data/src/Resample.h"
#include "tools/veska-data/src/Spectrum.h"
#include "vellserial/DataSetLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <numbers>
#include <set>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

constexpr double endFadeSeconds = 0.020;
constexpr double noiseBlockSeconds = 0.010;
constexpr double noiseFloorMargin = 2.0;  // energy over the floor (3 dB) where a response ends
constexpr double resamplerMarginSeconds = 0.005;

std::string number(double x)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(std::abs(x - std::round(x)) < 0.05 ? 0 : 1) << x;
    return s.str();
}

std::string positionLabel(const SpeakerPosition& p)
{
    return std::to_string(p.azimuth) + "/" + std::to_string(p.elevation);
}

// Samples after which a response holds only noise: the first 10 ms block after the peak whose
// energy (both ears) falls within noiseFloorMargin of the mean of the last tenth.
size_t noiseFloorEnd(const BrirPair& r, double sampleRate)
{
    const size_t block = std::max<size_t>(1, static_cast<size_t>(noiseBlockSeconds * sampleRate));
    const size_t blocks = r.left.size() / block;
    if (blocks < 10)
        return r.left.size();
    std::vector<double> energy(blocks, 0.0);
    for (size_t b = 0; b < blocks; ++b)
        for (size_t i = b * block; i < (b + 1) * block; ++i)
            energy[b] += r.left[i] * r.left[i] + r.right[i] * r.right[i];
    const size_t tail = std::max<size_t>(1, blocks / 10);
    double noise = 0.0;
    for (size_t b = blocks - tail; b < blocks; ++b)
        noise += energy[b] / static_cast<double>(tail);
    const size_t peak = static_cast<size_t>(std::max_element(energy.begin(), energy.end()) - energy.begin());
    for (size_t b = peak + 1; b < blocks; ++b)
        if (energy[b] <= noiseFloorMargin * noise)
            return b * block;
    return r.left.size();
}

struct Cut
{
    std::vector<double> room[2];
    double directEnergy = 0.0;  // both ears, of the direct-sound window
};

// Resamples a measured pair to rate, then splits it (see the header).
Cut cut(const BrirPair& raw, double sourceRate, int rate, size_t roomEnd)
{
    const double ratio = rate / sourceRate;
    const size_t length = static_cast<size_t>(std::ceil(static_cast<double>(raw.left.size()) * ratio));
    std::vector<double> ear[2];
    double onset[2];
    for (int e = 0; e < 2; ++e)
    {
        // The resampler keeps sample values; a response keeps its filter gain scaled by the ratio.
        ear[e] = resample(e == 0 ? raw.left : raw.right, sourceRate, rate, length);
        for (double& x : ear[e])
            x /= ratio;
        onset[e] = onsetSample(ear[e], onsetThreshold);
    }
    const double window = directWindowSeconds * rate;
    const double fade = directFadeSeconds * rate;
    const auto start = static_cast<size_t>(std::floor(std::min(onset[0], onset[1]) + window));
    const size_t end = std::min({length, static_cast<size_t>(std::ceil(static_cast<double>(roomEnd) * ratio)),
                                 start + vellserial::roomIrCapacity(rate)});
    Cut out;
    for (int e = 0; e < 2; ++e)
    {
        auto fadeIn = [&](size_t t) {
            const double u = std::clamp((static_cast<double>(t) - onset[e] - window) / fade, 0.0, 1.0);
            const double s = std::sin(0.5 * std::numbers::pi * u);
            return s * s;
        };
        for (size_t t = 0; t < std::min(length, start + static_cast<size_t>(fade) + 2 * static_cast<size_t>(window)); ++t)
        {
            const double direct = ear[e][t] * (1.0 - fadeIn(t));
            out.directEnergy += direct * direct;
        }
        out.room[e].assign(end > start ? end - start : 0, 0.0);
        for (size_t i = 0; i < out.room[e].size(); ++i)
            out.room[e][i] = ear[e][start + i] * fadeIn(start + i);
        fadeOutTail(out.room[e], std::min(out.room[e].size(), static_cast<size_t>(endFadeSeconds * rate)));
    }
    return out;
}

double energy(const StereoIr& ir)
{
    double sum = 0.0;
    for (float x : ir.left)
        sum += static_cast<double>(x) * x;
    for (float x : ir.right)
        sum += static_cast<double>(x) * x;
    return sum;
}

double yawDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

std::pair<std::string, std::string> parseBrirMapArgument(const std::string& text)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw DataSetException("--brir-map expects LOUDSPEAKER=EMITTER (e.g. 30/0=2 or LFE=1), got \"" + text + "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

MeasuredRoom::~MeasuredRoom() = default;

std::string MeasuredRoom::emitterName(size_t e) const
{
    const BrirFile& file = *files[emitters[e].file];
    const BrirEmitter& d = file.emitters()[emitters[e].index];
    return "emitter " + std::to_string(e + 1) + " (" + std::filesystem::path(file.path()).filename().string() + " #" +
           std::to_string(emitters[e].index) + ", azimuth " + number(d.azimuth) + ", elevation " + number(d.elevation) + ")";
}

MeasuredRoom::MeasuredRoom(const MeasuredRoomOptions& options, const std::vector<SpeakerPosition>& positions_,
                           size_t lfeIndex_, const std::vector<int>& keys_)
    : positions(positions_), lfeIndex(lfeIndex_), keys(keys_), staticRoom(options.staticRoom)
{
    if (options.files.empty())
        throw DataSetException("no measured room response file given");
    try
    {
        for (const auto& path : options.files)
        {
            files.push_back(std::make_unique<BrirFile>(path));
            const BrirFile& f = *files.back();
            if (f.sampleRate() != files.front()->sampleRate())
                throw DataSetException("mixed sample rates: " + files.front()->path() + " is at " +
                                       number(files.front()->sampleRate()) + " Hz, " + path + " at " +
                                       number(f.sampleRate()) + " Hz");
            for (const auto& w : f.warnings())
                warnings_.push_back(path + ": " + w);
            for (size_t e = 0; e < f.emitters().size(); ++e)
                emitters.push_back({files.size() - 1, e});
        }
    }
    catch (const BrirException& e)
    {
        throw DataSetException(e.what());
    }

    // Mapping: explicit first, then the nearest emitter.
    mapping.assign(positions.size(), Mapping{});
    std::vector<bool> mapped(positions.size(), false);
    for (const auto& [label, emitterText] : options.map)
    {
        size_t p = positions.size();
        if (label == "LFE")
            p = lfeIndex;
        else
            for (size_t i = 0; i < positions.size(); ++i)
                if (i != lfeIndex && positionLabel(positions[i]) == label)
                    p = i;
        if (p == positions.size())
            throw DataSetException("--brir-map: no loudspeaker \"" + label + "\" (write AZIMUTH/ELEVATION as in 30/0, or LFE)");
        const long e = parseWholeNumber(emitterText).value_or(0);
        if (e < 1 || static_cast<size_t>(e) > emitters.size())
            throw DataSetException("--brir-map: no emitter \"" + emitterText + "\" (1 to " + std::to_string(emitters.size()) + ")");
        const BrirEmitter& d = files[emitters[static_cast<size_t>(e - 1)].file]->emitters()[emitters[static_cast<size_t>(e - 1)].index];
        mapping[p] = {static_cast<size_t>(e - 1), angleBetween(positions[p].azimuth, positions[p].elevation, d.azimuth, d.elevation), true};
        mapped[p] = true;
    }
    std::map<size_t, size_t> owner;  // emitter -> position, for nearest matches
    for (size_t p = 0; p < positions.size(); ++p)
    {
        if (mapped[p])
            continue;
        // The LFE has no direction of its own: it takes the front centre's room.
        const double az = p == lfeIndex ? 0.0 : positions[p].azimuth;
        const double el = p == lfeIndex ? 0.0 : positions[p].elevation;
        size_t best = 0;
        double bestAngle = 1e9;
        for (size_t e = 0; e < emitters.size(); ++e)
        {
            const BrirEmitter& d = files[emitters[e].file]->emitters()[emitters[e].index];
            const double a = angleBetween(az, el, d.azimuth, d.elevation);
            if (a < bestAngle)
                best = e, bestAngle = a;
        }
        if (p != lfeIndex && bestAngle > maxMappingDegrees)
            throw DataSetException("no emitter within " + number(maxMappingDegrees) + " degrees of the loudspeaker at " +
                                   positionLabel(positions[p]) + " (azimuth/elevation); the nearest is " + emitterName(best) +
                                   ", " + number(bestAngle) + " degrees away. Map one with --brir-map " +
                                   positionLabel(positions[p]) + "=EMITTER");
        mapping[p] = {best, bestAngle, false};
        if (p == lfeIndex)
            continue;
        if (auto [it, inserted] = owner.emplace(best, p); !inserted)
            throw DataSetException("the loudspeakers at " + positionLabel(positions[it->second]) + " and " +
                                   positionLabel(positions[p]) + " would share " + emitterName(best) +
                                   "; give each its own with --brir-map");
    }

    // Yaw plans and the responses they need.
    plans.assign(emitters.size(), {});
    for (size_t p = 0; p < positions.size(); ++p)
    {
        const size_t e = mapping[p].emitter;
        if (!plans[e].empty())
            continue;
        plans[e] = planYaw(*files[emitters[e].file], emitterName(e));
        for (const auto& s : plans[e])
            for (size_t m : {s.first, s.second})
                if (!responses.count({e, m}))
                {
                    try
                    {
                        BrirPair pair = files[emitters[e].file]->read(emitters[e].index, m);
                        // Keep what the room part can use: up to the noise floor, at most the
                        // longest room part after the direct sound.
                        const double rate = files[emitters[e].file]->sampleRate();
                        const size_t end = std::min(
                            noiseFloorEnd(pair, rate),
                            static_cast<size_t>(onsetSample(pair.left, onsetThreshold) + onsetSample(pair.right, onsetThreshold) +
                                                (vellserial::roomIrSeconds + directWindowSeconds + resamplerMarginSeconds) * rate));
                        pair.left.resize(std::min(pair.left.size(), end));
                        pair.right.resize(std::min(pair.right.size(), end));
                        responses.emplace(std::make_pair(e, m), std::move(pair));
                    }
                    catch (const BrirException& error)
                    {
                        throw DataSetException(error.what());
                    }
                }
    }
}

std::vector<MeasuredRoom::Selection> MeasuredRoom::planYaw(const BrirFile& file, const std::string& emitter) const
{
    const auto& views = file.views();
    std::vector<Selection> plan;
    if (staticRoom)
    {
        size_t best = 0;
        for (size_t v = 1; v < views.size(); ++v)
            if (yawDistance(views[v].yaw, 0.0) < yawDistance(views[best].yaw, 0.0))
                best = v;
        plan.assign(keys.size(), {views[best].measurement, views[best].measurement, 0.0});
        return plan;
    }
    if (views.size() == 1)
        throw DataSetException(file.path() + " holds one head orientation; give --static to use it for every yaw (the room then stays fixed while the direct sound turns)");
    for (int key : keys)
    {
        const BrirView* exact = nullptr;
        const BrirView* below = nullptr;  // nearest view turned less far right (going round)
        const BrirView* above = nullptr;
        double belowGap = 1e9, aboveGap = 1e9;
        for (const auto& v : views)
        {
            if (yawDistance(v.yaw, key) <= yawToleranceDegrees && (!exact || yawDistance(v.yaw, key) < yawDistance(exact->yaw, key)))
                exact = &v;
            const double up = std::fmod(v.yaw - key + 720.0, 360.0);  // how far right of the key
            if (up > 0.0 && up < aboveGap)
                above = &v, aboveGap = up;
            const double down = std::fmod(key - v.yaw + 720.0, 360.0);
            if (down > 0.0 && down < belowGap)
                below = &v, belowGap = down;
        }
        if (exact)
            plan.push_back({exact->measurement, exact->measurement, 0.0});
        else if (below && above && belowGap + aboveGap <= maxYawGapDegrees + 1e-9)
            plan.push_back({below->measurement, above->measurement, belowGap / (belowGap + aboveGap)});
        else
            throw DataSetException("yaw " + std::to_string(key) + "° is not covered by " + file.path() + " for " +
                                   emitter + ": no measured view within " + number(yawToleranceDegrees) +
                                   " degrees and no two within " + number(maxYawGapDegrees) + " degrees around it");
    }
    return plan;
}

const BrirPair& MeasuredRoom::response(size_t emitter, size_t measurement) const
{
    return responses.at({emitter, measurement});
}

std::vector<double> MeasuredRoom::gains(const HrirGrid& grid, size_t r) const
{
    std::vector<double> result(positions.size(), 1.0);
    const auto zero = std::find(keys.begin(), keys.end(), 0);
    const size_t k0 = zero == keys.end() ? 0 : static_cast<size_t>(zero - keys.begin());
    for (size_t p = 0; p < positions.size(); ++p)
    {
        const size_t e = mapping[p].emitter;
        const BrirEmitter& d = files[emitters[e].file]->emitters()[emitters[e].index];
        const double hrirEnergy = energy(grid.irs[r][grid.nearestIndex(d.azimuth, d.elevation)]);
        const Selection& s = plans[e][k0];
        const size_t m = s.weight < 0.5 ? s.first : s.second;
        const Cut measured = cut(response(e, m), files[emitters[e].file]->sampleRate(), grid.rates[r], 0);
        result[p] = measured.directEnergy > 0.0 ? std::sqrt(hrirEnergy / measured.directEnergy) : 1.0;
    }
    return result;
}

RoomPart MeasuredRoom::render(size_t p, size_t k, const HrirGrid& grid, size_t r, double gain) const
{
    const int rate = grid.rates[r];
    const size_t e = mapping[p].emitter;
    const Selection& s = plans[e][k];
    const double sourceRate = files[emitters[e].file]->sampleRate();
    auto cutOne = [&](size_t m) {
        const BrirPair& raw = response(e, m);
        return cut(raw, sourceRate, rate, raw.left.size());
    };
    Cut a = cutOne(s.first);
    if (s.weight > 0.0)
    {
        const Cut b = cutOne(s.second);
        for (int ear = 0; ear < 2; ++ear)
        {
            a.room[ear].resize(std::max(a.room[ear].size(), b.room[ear].size()), 0.0);
            for (size_t i = 0; i < a.room[ear].size(); ++i)
                a.room[ear][i] = (1.0 - s.weight) * a.room[ear][i] + s.weight * (i < b.room[ear].size() ? b.room[ear][i] : 0.0);
        }
    }
    // The room part starts as long after the stored direct part's onset as after the measured one.
    const SpeakerPosition& where = p == lfeIndex ? lfePosition : positions[p];
    const auto [az, el] = relativeDirection(where.azimuth, where.elevation, keys[k]);
    const StereoIr& direct = grid.irs[r][grid.nearestIndex(az, el)];
    const std::vector<double> left(direct.left.begin(), direct.left.end());
    const std::vector<double> right(direct.right.begin(), direct.right.end());
    const double directOnset = std::min(onsetSample(left, onsetThreshold), onsetSample(right, onsetThreshold));
    RoomPart part;
    part.roomPartDelaySamples = static_cast<int>(std::lround(directOnset + directWindowSeconds * rate));
    part.ir.left.assign(a.room[0].size(), 0.0f);
    part.ir.right.assign(a.room[1].size(), 0.0f);
    for (size_t i = 0; i < a.room[0].size(); ++i)
        part.ir.left[i] = static_cast<float>(gain * a.room[0][i]);
    for (size_t i = 0; i < a.room[1].size(); ++i)
        part.ir.right[i] = static_cast<float>(gain * a.room[1][i]);
    return part;
}

std::string MeasuredRoom::describe() const
{
    std::ostringstream out;
    out << "Room parts measured";
    for (const auto& f : files)
        out << "\n  file " << f->path() << ": " << f->convention() << ", " << number(f->sampleRate()) << " Hz, "
            << f->emitters().size() << " emitter(s), " << f->views().size() << " view(s)";
    for (size_t p = 0; p < positions.size(); ++p)
        out << "\n  loudspeaker " << (p == lfeIndex ? std::string("LFE") : positionLabel(positions[p])) << ": "
            << emitterName(mapping[p].emitter) << ", " << number(mapping[p].errorDegrees) << " degrees off"
            << (mapping[p].mapped ? " (mapped)" : "");
    for (const auto& f : files)
    {
        std::vector<double> yaws;
        for (const auto& v : f->views())
            yaws.push_back(v.yaw);
        std::sort(yaws.begin(), yaws.end());
        out << "\n  yaw coverage of " << std::filesystem::path(f->path()).filename().string() << ": ";
        if (staticRoom)
            out << "static (one view for every yaw: the room stays fixed while the direct sound turns)";
        else
            out << yaws.size() << " views from " << number(yaws.front()) << " to " << number(yaws.back()) << " degrees";
    }
    for (const auto& w : warnings_)
        out << "\n  warning: " << w;
    out << "\n";
    return out.str();
}

}  // namespace quolt::veskadata
