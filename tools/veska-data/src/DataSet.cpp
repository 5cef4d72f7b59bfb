#include "tools/veska-data/src/DataSet.h"

#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "talm/Math.h"
#include "tools/veska-data/src/HeadGuide.h"
#include "tools/veska-data/src/Headphone.h"
#include "tools/veska-data/src/HrirBuilder.h"
#include "tools/veska-data/src/Level.h"
#include "tools/veska-data/src/MeasuredRoom.h"
#include "tools/veska-data/src/Parallel.h"
#include "tools/veska-data/src/RoomModel.h"
#include "tools/veska-data/src/RoomRenderer.h"
#include "tools/veska-data/src/Sofa.h"
#include "vellserial/writer/DatWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>

namespace quolt::veskadata
{
namespace fs = std::filesystem;
namespace w = vellserial::writer;

namespace
{

// Written with the data set's level calibration applied.
w::PcmRecord stereoPcm(int rate, const StereoIr& ir, double levelDb)
{
    const auto gain = static_cast<float>(talm::Volume::gain(levelDb));
    w::PcmRecord pcm;
    pcm.sampleRate = rate;
    pcm.channels = {ir.left, ir.right};
    for (auto& channel : pcm.channels)
        for (auto& x : channel)
            x *= gain;
    return pcm;
}

w::PcmRecord monoPcm(int rate, const std::vector<float>& samples)
{
    w::PcmRecord pcm;
    pcm.sampleRate = rate;
    pcm.channels = {samples};
    return pcm;
}

// The files of a build, each written beside its final name and renamed into place together once
// every one is written: a build that fails on the way (a full disk, an unwritable folder, a bad
// input found late) leaves the old data set whole, never a mix of old and new files.
class StagedFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles()
    {
        std::error_code ignored;
        for (const auto& path : written)
            fs::remove(partialOf(path), ignored);
    }

    template <typename Record, typename Save>
    void write(const Record& record, const std::string& path, Save save)
    {
        written.push_back(path);
        errno = 0;
        try
        {
            save(record, partialOf(path));
        }
        catch (const std::exception& e)
        {
            // The writers' messages name the file; the system's reason (a full disk) is in errno.
            const int reason = errno;
            throw DataSetException(std::string(e.what()) + (reason != 0 ? std::string(": ") + std::strerror(reason) : "")
                                   + "; the data set there was left as it was");
        }
    }

    // A file of an older set that this set does not have.
    void removeOnCommit(const std::string& path) { removed.push_back(path); }

    std::vector<BuiltFile> commit()
    {
        std::vector<BuiltFile> built;
        std::error_code error;
        for (const auto& path : written)
        {
            fs::rename(partialOf(path), path, error);
            if (error)
                throw DataSetException("cannot write " + path + ": " + error.message());
            built.push_back({path, fs::file_size(path, error)});
        }
        written.clear();
        for (const auto& path : removed)
            fs::remove(path, error);
        return built;
    }

private:
    static std::string partialOf(const std::string& path) { return path + ".partial"; }

    std::vector<std::string> written;
    std::vector<std::string> removed;
};

}  // namespace

const std::vector<SpeakerPosition>& embeddedSpeakerPositions()
{
    static const std::vector<SpeakerPosition> positions = [] {
        std::vector<std::pair<int, int>> found;  // elevation, azimuth
        for (const auto text : {mirova::resources::speaker_setups_yml, mirova::resources::speaker_setups_logic_yml,
                                mirova::resources::speaker_setups_reaper_yml})
            for (const auto& setup : mirova::engine::parseSpeakerSetups(std::string(text)))
                for (const auto& speaker : setup.speakers)
                    if (!speaker.isLfe)
                        found.emplace_back(speaker.elevation, speaker.azimuth);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<SpeakerPosition> result;
        for (const auto& [elevation, azimuth] : found)
            result.push_back({azimuth, elevation});
        return result;
    }();
    return positions;
}

std::vector<std::string> dataSetFiles(const std::string& dir, const std::vector<int>& rates)
{
    std::vector<std::string> files{(fs::path(dir) / "hrir.dat").string()};
    for (int rate : rates)
        files.push_back((fs::path(dir) / (std::to_string(rate) + "_pbrir.dat")).string());
    files.push_back((fs::path(dir) / "hpc.dat").string());
    files.push_back((fs::path(dir) / headGuideFileName).string());
    return files;
}

std::optional<long> parseWholeNumber(const std::string& text)
{
    size_t used = 0;
    try
    {
        const long value = std::stol(text, &used);
        if (used > 0 && used == text.size())
            return value;
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}

std::vector<int> parseRates(const std::string& text)
{
    std::vector<int> rates;
    if (!text.empty() && text.back() == ',')
        throw DataSetException("invalid sample rate list \"" + text + "\"");
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
    {
        const long rate = parseWholeNumber(item).value_or(0);
        if (rate < 8000 || rate > 384000)
            throw DataSetException("invalid sample rate \"" + item + "\" (whole Hz, 8000 to 384000)");
        if (std::find(rates.begin(), rates.end(), rate) == rates.end())
            rates.push_back(static_cast<int>(rate));
    }
    if (rates.empty())
        throw DataSetException("no sample rate given");
    return rates;
}

BuildReport buildDataSet(const BuildOptions& options, const ProgressFn& progress)
{
    const auto started = std::chrono::steady_clock::now();
    if (options.rates.empty())
        throw DataSetException("no sample rate given");
    for (int rate : options.rates)
        if (rate < 8000 || rate > 384000)
            throw DataSetException("invalid sample rate " + std::to_string(rate));
    if (options.hrirResolution < 1 || options.hrirResolution > 90 || 180 % options.hrirResolution != 0)
        throw DataSetException("--hrir-resolution must divide 180 (1 to 90 degrees)");
    if (options.roomResolution < 1 || options.roomResolution > 180 || 360 % options.roomResolution != 0)
        throw DataSetException("--room-resolution must divide 360 (1 to 180 degrees)");
    const unsigned threads = options.threads == 0 ? defaultThreadCount() : options.threads;

    const auto files = dataSetFiles(options.outDir, options.rates);
    if (!options.force)
        for (const auto& f : files)
            if (fs::exists(f))
                throw DataSetException("a data set already exists in " + options.outDir + " (" +
                                       fs::path(f).filename().string() + "); use --force to replace it");

    // Read every input first, so a bad file stops the build before the long steps.
    const RoomConfig room = options.roomPath ? loadRoomConfig(*options.roomPath) : defaultRoomConfig();
    validateRoomConfig(room, options.roomPath.value_or("built-in room"));
    std::vector<HeadphoneModel> headphones{flatHeadphoneModel(options.rates)};
    std::set<std::string> names{flatHeadphoneName};
    for (const auto& [name, path] : options.headphones)
    {
        if (!names.insert(name).second)
            throw DataSetException("headphone model \"" + name + "\" given twice");
        headphones.push_back(headphoneModelFromFile(name, path, options.rates));
    }
    const MeasuredHrirSet measured = loadSofa(options.sofaPath);

    // Room parts: every position and the LFE, every orientation, one file per rate.
    std::vector<SpeakerPosition> positions = embeddedSpeakerPositions();
    positions.push_back(lfePosition);
    const size_t lfeIndex = positions.size() - 1;
    const std::vector<int> keys = orientationKeys(options.roomResolution);
    const fs::path roomSource = fs::path(options.outDir) / roomSourceFileName;
    if (!options.force && fs::exists(roomSource))
        throw DataSetException("a data set already exists in " + options.outDir + " (" + roomSourceFileName +
                               "); use --force to replace it");
    std::unique_ptr<MeasuredRoom> measuredRoom;
    if (!options.brirFiles.empty())
        measuredRoom = std::make_unique<MeasuredRoom>(
            MeasuredRoomOptions{options.brirFiles, options.brirMap, options.staticRoom}, positions, lfeIndex, keys);
    else if (!options.brirMap.empty() || options.staticRoom)
        throw DataSetException("--brir-map and --static need measured rooms (--brir)");

    std::error_code error;
    fs::create_directories(options.outDir, error);
    if (!fs::is_directory(options.outDir))
        throw DataSetException("cannot create the data directory " + options.outDir);

    BuildReport report;
    StagedFiles staged;
    HrirBuildSettings hrirSettings;
    hrirSettings.resolution = options.hrirResolution;
    hrirSettings.rates = options.rates;
    hrirSettings.threads = threads;
    hrirSettings.lengthSeconds = options.hrirSeconds;
    const HrirGrid grid = buildHrirGrid(measured, hrirSettings, progress);

    // The late tail's noise of a position depends on the position alone, not on the list.
    auto roomSeed = [](const SpeakerPosition& p) {
        return 0x5eed0000u + 7919u * static_cast<uint64_t>(p.azimuth + 180 + 361 * (p.elevation + 90));
    };

    // Level calibration at 48 kHz (else the first rate) on the 7.1.4 bed as it will be stored;
    // every rate has the same gain.
    {
        const auto found = std::find(grid.rates.begin(), grid.rates.end(), 48000);
        const size_t r = found != grid.rates.end() ? static_cast<size_t>(found - grid.rates.begin()) : 0;
        const auto bedSpeakers = bedPositions();
        std::vector<LoudspeakerIrs> bed(bedSpeakers.size());
        const auto zero = std::find(keys.begin(), keys.end(), 0);
        const size_t k0 = zero == keys.end() ? 0 : static_cast<size_t>(zero - keys.begin());
        const std::vector<double> gains = measuredRoom ? measuredRoom->gains(grid, r) : std::vector<double>{};
        parallelFor(bed.size(), threads, [&](size_t s) {
            const auto& p = bedSpeakers[s];
            RoomPart part;
            if (measuredRoom)
            {
                const auto found = std::find_if(positions.begin(), positions.end(), [&](const SpeakerPosition& q) {
                    return q.azimuth == p.azimuth && q.elevation == p.elevation;
                });
                const auto index = static_cast<size_t>(found - positions.begin());
                part = measuredRoom->render(index, k0, grid, r, gains[index]);
            }
            else
                part = SpeakerRoom(room, grid, r, p.azimuth, p.elevation, roomSeed(p)).render(0.0);
            bed[s] = {p, grid.irs[r][grid.nearestIndex(p.azimuth, p.elevation)], part.ir, part.roomPartDelaySamples};
        });
        if (measuredRoom)
            report.roomReport = measuredRoom->describe() + "Direct-to-reverberant ratio, head straight: " +
                                describeDirectToReverberant(bed) + "\n";
        if (progress)
            progress("level", 0, 1);
        auto matches = measureLevelMatch(bed, grid.rates[r]);
        report.levelDb = centringGainDb(matches);
        for (auto& m : matches)
            m.binauralLufs += report.levelDb;
        report.levelReport = "front-left loudspeaker: " + describeLevelMatch(matches, false) +
                             "\n7.1.4 bed: " + describeLevelMatch(matches, true) + "\n";
        if (progress)
            progress("level", 1, 1);
    }

    {
        w::HrirFileRecord file;
        w::HrirSetRecord set;
        set.id = 1;
        set.name = hrirSetName;
        set.resolution = grid.resolution;
        set.hrirs.resize(grid.pointCount());
        for (size_t i = 0; i < grid.pointCount(); ++i)
            for (size_t r = 0; r < grid.rates.size(); ++r)
            {
                set.hrirs[i].pcms.push_back(stereoPcm(grid.rates[r], grid.irs[r][i], report.levelDb));
                set.hrirs[i].itds.emplace_back(grid.rates[r], grid.itds[r][i]);
            }
        file.sets.push_back(std::move(set));
        staged.write(file, files[0], [](const auto& f, const std::string& p) { w::saveHrirFile(f, p); });
    }

    for (size_t r = 0; r < grid.rates.size(); ++r)
    {
        const int rate = grid.rates[r];
        w::PbrirFileRecord file;
        file.directOrientationResolution = static_cast<int16_t>(options.roomResolution);
        file.roomOrientationResolution = static_cast<int16_t>(options.roomResolution);
        file.sets.resize(positions.size());
        std::vector<std::unique_ptr<SpeakerRoom>> rooms(positions.size());
        std::vector<double> gains;
        if (measuredRoom)
            gains = measuredRoom->gains(grid, r);
        else
            parallelFor(positions.size(), threads, [&](size_t p) {
                rooms[p] = std::make_unique<SpeakerRoom>(room, grid, r, positions[p].azimuth, positions[p].elevation,
                                                         roomSeed(positions[p]));
            });
        std::vector<RoomPart> parts(positions.size() * keys.size());
        std::atomic<size_t> done{0};
        const std::string stage = "room " + std::to_string(rate) + " Hz";
        parallelFor(parts.size(), threads, [&](size_t job) {
            const size_t p = job / keys.size();
            const size_t k = job % keys.size();
            parts[job] = measuredRoom ? measuredRoom->render(p, k, grid, r, gains[p]) : rooms[p]->render(keys[k]);
            const size_t finished = ++done;
            if (progress)
                progress(stage, finished, parts.size());
        });
        for (size_t p = 0; p < positions.size(); ++p)
        {
            auto& set = file.sets[p];
            set.id = static_cast<int32_t>(p + 1);
            set.azimuth = static_cast<int16_t>(positions[p].azimuth);
            set.elevation = static_cast<int16_t>(positions[p].elevation);
            set.isLfe = p == lfeIndex;
            for (size_t k = 0; k < keys.size(); ++k)
            {
                const auto [az, el] = relativeDirection(positions[p].azimuth, positions[p].elevation, keys[k]);
                const size_t point = grid.nearestIndex(az, el);
                const auto key = static_cast<int16_t>(keys[k]);
                RoomPart& part = parts[p * keys.size() + k];
                set.directParts.push_back({key, {stereoPcm(rate, grid.irs[r][point], report.levelDb)}});
                set.roomParts.push_back({key, {stereoPcm(rate, part.ir, report.levelDb)}});
                set.itds.push_back({key, {{rate, grid.itds[r][point]}}});
                set.roomPartDelays.push_back({key, {{rate, part.roomPartDelaySamples}}});
                part = RoomPart{};
            }
        }
        staged.write(file, files[1 + r], [](const auto& f, const std::string& p) { w::savePbrirFile(f, p); });
    }

    {
        w::HpcFileRecord file;
        int32_t id = 1;
        for (const auto& model : headphones)
        {
            w::HpcSetRecord set;
            set.id = id++;
            set.name = model.name;
            w::HpcVariantRecord minimum;
            minimum.phaseFlag = false;
            w::HpcVariantRecord linear;
            linear.phaseFlag = true;
            for (size_t r = 0; r < model.rates.size(); ++r)
            {
                minimum.pcms.push_back(monoPcm(model.rates[r], model.minimumPhase[r]));
                linear.pcms.push_back(monoPcm(model.rates[r], model.linearPhase[r]));
            }
            set.variants = {std::move(minimum), std::move(linear)};
            file.sets.push_back(std::move(set));
        }
        staged.write(file, files[1 + grid.rates.size()], [](const auto& f, const std::string& p) { w::saveHpcFile(f, p); });
    }
    staged.write(0, files.back(), [](int, const std::string& p) { writeHeadGuide(p); });
    if (measuredRoom)
        staged.write(report.roomReport, roomSource.string(), [](const std::string& t, const std::string& p) {
            std::ofstream out(p);
            out << t;
            if (!out.flush())
                throw DataSetException("cannot write " + p);
        });
    else
        staged.removeOnCommit(roomSource.string());
    report.files = staged.commit();
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace quolt::veskadata
