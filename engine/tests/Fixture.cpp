/*
 * Builds a small on-disk data set for engine tests. HRIR, HPC and PBRIR records are assembled in
 * memory from single-sample impulses and saved with the vellserial writers into a per-process
 * temporary directory. Each impulse sits at a position that encodes a grid index, so
 * hrirLeftDelay, hrirRightDelay and orientationIndex let a test predict where a chosen response
 * puts its peak. DataSet owns that directory for its lifetime.
 */
#include "engine/tests/Fixture.h"

#include "vellserial/writer/DatWriter.h"

#include <atomic>
#include <unistd.h>

namespace quolt::mirova::engine::test {

namespace w = quolt::vellserial::writer;

namespace {

constexpr int kHrirLength = 32;
constexpr int kRoomLength = 32;
constexpr int kOrientations = 360 / kGridStep;

// Returns length zeros with gain at index at, so at must be below length. The largest indices used
// here are 16 + 6 = 22 for HRIRs and 11 + 3 = 14 for room parts, both below 32.
std::vector<float> impulse(int length, int at, float gain = 1.0f)
{
    std::vector<float> v(static_cast<std::size_t>(length), 0.0f);
    v[static_cast<std::size_t>(at)] = gain;
    return v;
}

// Maps index k to a signed angle from -150 to 180. For example, k = 2 gives 60, k = 7 gives 210 -
// 360 = -150 and k = 11 gives -30; orientationIndex reverses this mapping.
int orientationOf(int k)
{
    const int a = k * kGridStep;
    return a <= 180 ? a : a - 360;
}

std::filesystem::path freshDirectory()
{
    // The process id keeps names apart across concurrent test processes, and this counter keeps
    // them apart between DataSets in one process. remove_all clears anything left by an earlier
    // process that had the same id.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("veska-engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

w::HrirFileRecord hrirFile(const std::vector<int>& rates)
{
    w::HrirSetRecord set;
    set.id = 1;
    set.name = "Quolt";
    set.resolution = kGridStep;
    const int count = w::hrirGridEntryCount(kGridStep);
    for (int i = 0; i < count; ++i) {
        const auto [az, el] = w::hrirGridDirection(kGridStep, i);
        w::HrirPointRecord point;
        for (int rate : rates) {
            // Every rate gets the same pair of responses: the left peak comes from the azimuth and
            // the right peak from the elevation.
            point.pcms.push_back({rate, {impulse(kHrirLength, hrirLeftDelay(az)), impulse(kHrirLength, hrirRightDelay(el))}});
            point.itds.push_back({rate, 0});
        }
        set.hrirs.push_back(std::move(point));
    }
    w::HrirFileRecord file;
    file.sets.push_back(std::move(set));
    return file;
}

w::PbrirSetRecord pbrirSet(int id, int azimuth, int elevation, bool isLfe, int rate)
{
    w::PbrirSetRecord set;
    set.id = id;
    set.azimuth = static_cast<int16_t>(azimuth);
    set.elevation = static_cast<int16_t>(elevation);
    set.isLfe = isLfe;
    for (int k = 0; k < kOrientations; ++k) {
        const auto o = static_cast<int16_t>(orientationOf(k));
        w::PbrirPartRecord part;
        part.listenerOrientation = o;
        part.pcms.push_back({rate,
                             {impulse(kRoomLength, k, kRoomImpulseGain),
                              impulse(kRoomLength, k + kRoomImpulseRightOffset, kRoomImpulseGain)}});
        // The same part is stored as both the direct and the room part, so either path sees the
        // same impulses.
        set.directParts.push_back(part);
        set.roomParts.push_back(part);
        set.itds.push_back({o, {{rate, 0}}});
        // The delay grows with k: k = 2, orientation 60, gives 100 + 20 = 120 samples.
        set.roomPartDelays.push_back({o, {{rate, kRoomDelayBase + kRoomDelayStep * k}}});
    }
    return set;
}

w::PbrirFileRecord pbrirFile(int rate)
{
    w::PbrirFileRecord file;
    file.directOrientationResolution = kGridStep;
    file.roomOrientationResolution = kGridStep;
    file.sets.push_back(pbrirSet(1, -30, 0, false, rate));
    file.sets.push_back(pbrirSet(2, 30, 0, false, rate));
    file.sets.push_back(pbrirSet(3, 0, 0, false, rate));
    file.sets.push_back(pbrirSet(9, 0, -30, true, rate));
    return file;
}

w::HpcFileRecord hpcFile(const std::vector<int>& rates)
{
    w::HpcSetRecord set;
    set.id = 1;
    set.name = kModel;
    for (bool phase : {true, false}) {
        w::HpcVariantRecord variant;
        variant.phaseFlag = phase;
        for (int rate : rates)
            variant.pcms.push_back({rate, {{1.0f}}});
        set.variants.push_back(std::move(variant));
    }
    w::HpcFileRecord file;
    file.sets.push_back(std::move(set));
    return file;
}

}  // namespace

int hrirLeftDelay(int azimuth)
{
    // Maps azimuths -180 to 180 onto 0 to 12; for example, -30 gives 150 / 30 = 5.
    return (azimuth + 180) / kGridStep;
}

int hrirRightDelay(int elevation)
{
    // Maps elevations -90 to 90 onto 16 to 22; for example, 0 gives 16 + 3 = 19. This keeps the
    // right-ear peaks clear of the left-ear range 0 to 12.
    return 16 + (elevation + 90) / kGridStep;
}

int orientationIndex(int key)
{
    // The double modulo first folds negative keys into 0 to 359. For example, -30 gives 330, which
    // is index 11, and 390 gives 30, which is index 1.
    return ((key % 360) + 360) % 360 / kGridStep;
}

// dir_ is declared before path_, so it is built first and path_ starts from the finished directory
// name. Reordering the declarations would build path_ from a dir_ that has not yet been
// constructed.
DataSet::DataSet(const std::vector<int>& rates, const std::vector<int>& pbrirRates)
    : dir_(freshDirectory()), path_(dir_.string())
{
    // HRIR and HPC each hold all rates in a single file, while PBRIR gets one file per rate.
    w::saveHrirFile(hrirFile(rates), path_.getHrirDatFilePath());
    w::saveHpcFile(hpcFile(rates), path_.getHpcDatFilePath());
    for (int rate : pbrirRates)
        w::savePbrirFile(pbrirFile(rate), path_.getPbrirDatFilePath(rate));
}

DataSet::~DataSet()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::vector<Speaker> stereoSetup()
{
    return {{false, -30, 0, "L"}, {false, 30, 0, "R"}};
}

std::vector<Speaker> threeOneSetup()
{
    return {{false, -30, 0, "L"}, {false, 30, 0, "R"}, {false, 0, 0, "C"}, {true, 0, 0, "LFE"}};
}

}  // namespace quolt::mirova::engine::test
