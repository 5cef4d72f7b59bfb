/*
 * Builds a small synthetic data set for the renderer's tests and saves it with the project's
 * data-file writers, together with temporary directories and planar sound-file helpers.
 * FixtureDataSet first creates a TempDirectory, then a "data" folder inside it, and writes the
 * HRIR, headphone-correction and room-response files at the paths its core::Path reports.
 * Everything disappears when the TempDirectory is destroyed. The data consists only of impulses
 * and one fixed decaying pattern, so the levels a test expects can be worked out by hand.
 */
#include "tools/veska-render/tests/Fixture.h"

#include "tools/veska-render/AudioFile.h"
#include "vellserial/writer/DatWriter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

namespace quolt::mirova::offline::test {

namespace fs = std::filesystem;
namespace w = quolt::vellserial::writer;

namespace {

// One resolution serves the HRIR grid and both room-response orientation grids, keeping their
// directions aligned.
constexpr int gridStep = 30;
constexpr float pi = 3.14159265f;

// Expects a length of at least 1; callers pass 8 or 16.
std::vector<float> impulse(size_t length, float gain)
{
    std::vector<float> v(length, 0.0f);
    v[0] = gain;
    return v;
}

w::HrirFileRecord hrirFile()
{
    w::HrirSetRecord set;
    set.id = 1;
    set.name = "Quolt";
    set.resolution = gridStep;
    // The writer library supplies both the entry count and each direction for this resolution, so
    // the set covers exactly the grid that readers expect.
    for (int i = 0; i < w::hrirGridEntryCount(gridStep); ++i) {
        const auto [azimuth, elevation] = w::hrirGridDirection(gridStep, i);
        // The two ear gains always sum to 1: azimuth 0 gives 0.5 and 0.5, and azimuth 90 gives 0.1
        // and 0.9.
        const float side = std::sin(static_cast<float>(azimuth) * pi / 180.0f);
        w::HrirPointRecord point;
        for (int rate : {44100, fixtureRate}) {
            point.pcms.push_back({rate, {impulse(16, 0.5f - 0.4f * side), impulse(16, 0.5f + 0.4f * side)}});
            // ITDs are zero at both rates, so the ears differ only in gain.
            point.itds.push_back({rate, 0});
        }
        set.hrirs.push_back(std::move(point));
    }
    w::HrirFileRecord file;
    file.sets.push_back(std::move(set));
    return file;
}

w::PbrirSetRecord pbrirSet(int id, int azimuth, int elevation, bool isLfe)
{
    w::PbrirSetRecord set;
    set.id = id;
    set.azimuth = static_cast<int16_t>(azimuth);
    set.elevation = static_cast<int16_t>(elevation);
    set.isLfe = isLfe;
    std::vector<float> room(roomLength);
    // The room part alternates in sign in a 3-then-4 pattern of samples under an envelope of
    // 0.2·exp(-k/60); at k = 60 the magnitude is about 0.074.
    for (int k = 0; k < roomLength; ++k)
        room[static_cast<size_t>(k)] = 0.2f * std::exp(-static_cast<float>(k) / 60.0f) * ((k % 7) < 3 ? 1.0f : -1.0f);
    // Orientations run from -150 to 180 in steps of 30, which gives 12 entries covering the circle
    // once, with 180 standing in for -180.
    for (int o = -150; o <= 180; o += gridStep) {
        const auto orientation = static_cast<int16_t>(o);
        set.directParts.push_back({orientation, {{fixtureRate, {impulse(16, 1.0f), impulse(16, 1.0f)}}}});
        set.roomParts.push_back({orientation, {{fixtureRate, {room, room}}}});
        set.itds.push_back({orientation, {{fixtureRate, 0}}});
        set.roomPartDelays.push_back({orientation, {{fixtureRate, roomDelaySamples}}});
    }
    return set;
}

w::PbrirFileRecord pbrirFile()
{
    w::PbrirFileRecord file;
    file.directOrientationResolution = gridStep;
    file.roomOrientationResolution = gridStep;
    // The five loudspeaker sets get ids 1 to 5 in this order; id has been incremented five times
    // by then, so the LFE set below gets id 6.
    const int positions[][2] = {{-30, 0}, {30, 0}, {0, 0}, {-110, 0}, {110, 0}};
    int id = 1;
    for (const auto& p : positions)
        file.sets.push_back(pbrirSet(id++, p[0], p[1], false));
    file.sets.push_back(pbrirSet(id, 0, -30, true));
    return file;
}

w::HpcFileRecord hpcFile()
{
    w::HpcFileRecord file;
    // The first model's impulse has gain 0.5 and the others have 1.0, which is why a render with
    // the first model peaks at half the level.
    const std::pair<const char*, float> models[] = {{"Kaldervine Test", 0.5f}, {"Other Phones", 1.0f}, {"Veltran Test B", 1.0f}};
    int id = 1;
    for (const auto& [name, gain] : models) {
        w::HpcSetRecord set;
        set.id = id++;
        set.name = name;
        // Both phase variants carry the same impulses, so the choice of variant cannot change the
        // level.
        for (bool phase : {true, false}) {
            w::HpcVariantRecord variant;
            variant.phaseFlag = phase;
            for (int rate : {44100, fixtureRate})
                variant.pcms.push_back({rate, {impulse(8, gain)}});
            set.variants.push_back(std::move(variant));
        }
        file.sets.push_back(std::move(set));
    }
    return file;
}

}  // namespace

TempDirectory::TempDirectory()
{
    // The process id separates concurrent test processes, and the counter, shared by all instances
    // in one process, separates directories within a process.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("veska-render-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears any directory of the same name left by an earlier process that had the same id.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDirectory::~TempDirectory()
{
    // Uses the error_code overload so that the destructor cannot throw.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDirectory::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator visits entries in no specified order, and tests compare
    // two listings for equality.
    std::sort(names.begin(), names.end());
    return names;
}

// temp_ is declared before directory_ and path_, so it already exists when its file() is called
// here.
FixtureDataSet::FixtureDataSet() : directory_(temp_.file("data")), path_(directory_)
{
    fs::create_directories(directory_);
    w::saveHrirFile(hrirFile(), path_.getHrirDatFilePath());
    w::saveHpcFile(hpcFile(), path_.getHpcDatFilePath());
    // Room responses are saved only at fixtureRate, while HRIR and HPC data also exist at 44100
    // Hz.
    w::savePbrirFile(pbrirFile(), path_.getPbrirDatFilePath(fixtureRate));
}

void writeWav(const std::string& path, const Planar& channels, int sampleRate)
{
    AudioFileWriter writer(path, path, sampleRate, static_cast<int>(channels.size()), SampleFormat::Float32);
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back(c.data());
    // The frame count is taken from the first channel, so at least one channel is needed and all
    // channels must have the same length.
    writer.write(pointers.data(), static_cast<long long>(channels.front().size()));
    writer.close();
}

Planar readSound(const std::string& path)
{
    AudioFileReader reader(path);
    // Sizes every channel to the reported frame count before a single read fills them all.
    Planar channels(static_cast<size_t>(reader.info().channels), std::vector<float>(static_cast<size_t>(reader.info().frames)));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    reader.read(pointers.data(), reader.info().frames);
    return channels;
}

Planar noise(int channels, size_t frames, unsigned seed)
{
    // The same seed always yields the same samples, and the channels draw one after another from
    // one generator, so they differ from each other.
    std::mt19937 random(seed);
    // A bound of 0.25 gives a peak of 20·log10(0.25), about -12.04 dB.
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    Planar planar(static_cast<size_t>(channels), std::vector<float>(frames));
    for (auto& c : planar)
        for (auto& x : c)
            x = sample(random);
    return planar;
}

}  // namespace quolt::mirova::offline::test
