// Builds a small data set (coarse grids, one rate) and reads it back through the readers the
// engine uses.

#include "tests/support/FileFaults.h"
#include "tests/support/TemporaryDirectory.h"
#include "vellserial/DataSetLayout.h"
#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/HeadGuide.h"
#include "tools/veska-data/src/Headphone.h"
#include "tools/veska-data/src/Info.h"
#include "tools/veska-data/src/Level.h"
#include "tools/veska-data/src/RoomModel.h"
#include "tools/veska-data/src/RoomRenderer.h"
#include "tools/veska-data/src/Sofa.h"
#include "tools/veska-data/src/Spectrum.h"
#include "vellserial/px_hpc.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <numeric>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

namespace fs = std::filesystem;

constexpr int rate = 48000;
constexpr int hrirStep = 15;
constexpr int roomStep = 90;

class SmallDataSet : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        temporary = std::make_unique<mirova::test::TemporaryDirectory>("veska-data-test");
        dir = temporary->path();
        const auto eqPath = (dir / "phones.txt").string();
        std::ofstream(eqPath) << "Preamp: -6.0 dB\nFilter 1: ON PK Fc 1000 Hz Gain 6.0 dB Q 1.0\n";
        BuildOptions options;
        options.outDir = (dir / "data").string();
        options.sofaPath = defaultSofaPath;
        options.rates = {rate};
        options.hrirResolution = hrirStep;
        options.roomResolution = roomStep;
        options.headphones = {{"Test Phones", eqPath}};
        options.threads = 2;
        report = buildDataSet(options);
    }

    static void TearDownTestSuite() { temporary.reset(); }

    static std::string file(const std::string& name) { return (dir / "data" / name).string(); }

    static std::unique_ptr<mirova::test::TemporaryDirectory> temporary;
    static fs::path dir;
    static BuildReport report;
};

std::unique_ptr<mirova::test::TemporaryDirectory> SmallDataSet::temporary;
fs::path SmallDataSet::dir;
BuildReport SmallDataSet::report;

struct HrirHandleDeleter
{
    void operator()(HrirHandle* h) const { px_hrir_destroy(h); }
};
using HrirHandlePtr = std::unique_ptr<HrirHandle, HrirHandleDeleter>;

struct BundleDeleter
{
    void operator()(AvailablePbrirBundle* b) const { px_available_pbrir_bundle_destroy(b); }
};
using BundlePtr = std::unique_ptr<AvailablePbrirBundle, BundleDeleter>;

double energy(const float* x, size_t n)
{
    double e = 0.0;
    for (size_t i = 0; i < n; ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

TEST_F(SmallDataSet, WritesEveryFileOfTheDataSet)
{
    ASSERT_EQ(report.files.size(), 4u);
    for (const auto& f : report.files)
    {
        EXPECT_TRUE(fs::is_regular_file(f.path)) << f.path;
        EXPECT_GT(f.bytes, 0u);
    }
    EXPECT_TRUE(fs::exists(file("48000_pbrir.dat")));
    EXPECT_EQ(report.files.back().path, file(headGuideFileName));
}

TEST_F(SmallDataSet, HrirGridIsCompleteWithEqualLengths)
{
    HrirHandlePtr handle(px_hrir_create(file("hrir.dat").c_str(), hrirSetName, rate));
    ASSERT_EQ(handle->result, DatFileLoadResult::Ok);
    uint64_t length = 0;
    for (int el = -90; el <= 90; el += hrirStep)
        for (int az = -180; az <= 180; az += hrirStep)
        {
            const HrirIr ir = px_hrir_get(handle->set, static_cast<float>(az), static_cast<float>(el));
            ASSERT_NE(ir.left, nullptr);
            if (length == 0)
                length = ir.sampleCount;
            EXPECT_EQ(ir.sampleCount, length);
            EXPECT_GT(energy(ir.left, ir.sampleCount) + energy(ir.right, ir.sampleCount),
                      0.01 * std::pow(10.0, report.levelDb / 10.0))
                << az << "/" << el;
        }
    EXPECT_LE(length, quolt::vellserial::directIrCapacity(rate));
}

TEST_F(SmallDataSet, ItdIsPositiveWhenTheLeftEarLeadsAndHasHeadSize)
{
    HrirHandlePtr handle(px_hrir_create(file("hrir.dat").c_str(), hrirSetName, rate));
    ASSERT_EQ(handle->result, DatFileLoadResult::Ok);
    const int left = px_hrir_get_itd(handle->set, -90.0f, 0.0f);
    const int right = px_hrir_get_itd(handle->set, 90.0f, 0.0f);
    const double leftMicroseconds = 1e6 * left / rate;
    EXPECT_GE(leftMicroseconds, 600.0);
    EXPECT_LE(leftMicroseconds, 720.0);
    EXPECT_EQ(right, -left);
    EXPECT_EQ(px_hrir_get_itd(handle->set, 0.0f, 0.0f), 0);
    EXPECT_EQ(px_hrir_get_itd(handle->set, 0.0f, -90.0f), 0);

    // The responses agree: a source on the left reaches the left ear first and louder.
    const HrirIr ir = px_hrir_get(handle->set, -90.0f, 0.0f);
    std::vector<double> l(ir.left, ir.left + ir.sampleCount);
    std::vector<double> r(ir.right, ir.right + ir.sampleCount);
    EXPECT_GT(energy(ir.left, ir.sampleCount), 4.0 * energy(ir.right, ir.sampleCount));
    EXPECT_NEAR(onsetSample(r, 0.15) - onsetSample(l, 0.15), left, 3.0);
}

TEST_F(SmallDataSet, DirectionAveragedResponseIsFlat)
{
    HrirHandlePtr handle(px_hrir_create(file("hrir.dat").c_str(), hrirSetName, rate));
    ASSERT_EQ(handle->result, DatFileLoadResult::Ok);
    const size_t n = 16384;
    std::vector<double> power(n / 2 + 1, 0.0);
    double total = 0.0;
    const double half = hrirStep * 0.5 * std::numbers::pi / 180.0;
    for (int el = -90; el <= 90; el += hrirStep)
    {
        const double e = el * std::numbers::pi / 180.0;
        const double area = std::sin(std::min(e + half, std::numbers::pi / 2)) - std::sin(std::max(e - half, -std::numbers::pi / 2));
        for (int az = -180; az < 180; az += hrirStep)
        {
            const HrirIr ir = px_hrir_get(handle->set, static_cast<float>(az), static_cast<float>(el));
            for (const float* ear : {ir.left, ir.right})
            {
                const auto spectrum = forwardFft(std::vector<double>(ear, ear + ir.sampleCount), n);
                for (size_t k = 0; k < power.size(); ++k)
                    power[k] += area * std::norm(spectrum[k]);
                total += area;
            }
        }
    }
    for (double f = 50.0; f <= 16000.0; f *= std::pow(2.0, 1.0 / 6.0))
    {
        // Third-octave band average around f.
        const size_t lo = static_cast<size_t>(f * std::pow(2.0, -1.0 / 6.0) * n / rate);
        const size_t hi = static_cast<size_t>(f * std::pow(2.0, 1.0 / 6.0) * n / rate) + 1;
        const double band = std::accumulate(power.begin() + lo, power.begin() + hi, 0.0) / static_cast<double>(hi - lo) / total;
        EXPECT_NEAR(10.0 * std::log10(band), report.levelDb, 3.0) << f << " Hz";
    }
}

TEST_F(SmallDataSet, EveryLoudspeakerOrientationAndTheLfeArePresent)
{
    BundlePtr bundle(px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), rate));
    ASSERT_EQ(bundle->result, DatFileLoadResult::Ok);
    EXPECT_TRUE(bundle->hasLfe);
    EXPECT_EQ(bundle->roomOrientationResolution, roomStep);
    ASSERT_EQ(bundle->positionCount, embeddedSpeakerPositions().size());
    for (const auto& p : embeddedSpeakerPositions())
    {
        const PbrirSpeaker speaker{p.azimuth, p.elevation};
        for (int key : orientationKeys(roomStep))
        {
            const PbrirIr room = px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, key);
            ASSERT_EQ(room.result, DatFileLoadResult::Ok) << p.azimuth << "/" << p.elevation << " @" << key;
            EXPECT_EQ(room.channelCount, 2u);
            EXPECT_LE(room.sampleCount, quolt::vellserial::roomIrCapacity(rate));
            EXPECT_EQ(px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &speaker, key).result, DatFileLoadResult::Ok);
            EXPECT_EQ(px_pbrir_get_itd_from_position(bundle->pbrir, &speaker, key).result, DatFileLoadResult::Ok);
        }
    }
    for (int key : orientationKeys(roomStep))
    {
        EXPECT_EQ(px_pbrir_create_from_id(bundle->pbrir, bundle->lfeId, PbrirPartType::Room, key).result, DatFileLoadResult::Ok);
        EXPECT_EQ(px_pbrir_get_room_part_delay_in_samples_from_id(bundle->pbrir, bundle->lfeId, key).result, DatFileLoadResult::Ok);
    }
}

TEST_F(SmallDataSet, RoomPartDelayIsTheFirstReflectionsDelay)
{
    BundlePtr bundle(px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), rate));
    ASSERT_EQ(bundle->result, DatFileLoadResult::Ok);
    const RoomConfig room = defaultRoomConfig();
    for (const auto& p : embeddedSpeakerPositions())
    {
        const PbrirSpeaker speaker{p.azimuth, p.elevation};
        // The first reflection of a centred listener with loudspeakers on a 2 m circle comes
        // from the nearest surface: compute it from the geometry, independently of the renderer.
        const double r = std::numbers::pi / 180.0;
        const double sx = room.speakerDistance * std::cos(p.elevation * r) * std::sin(p.azimuth * r);
        const double sy = room.speakerDistance * std::sin(p.elevation * r);
        const double sz = room.speakerDistance * std::cos(p.elevation * r) * std::cos(p.azimuth * r);
        const double lx = room.listenerFromLeftWall;
        const double ly = room.earHeight;
        const double lz = room.length - room.listenerFromFrontWall;
        const double mirrors[6][3] = {
            {-2 * lx - sx, sy, sz}, {2 * (room.width - lx) - sx, sy, sz},   // left, right wall
            {sx, -2 * ly - sy, sz}, {sx, 2 * (room.height - ly) - sy, sz},  // floor, ceiling
            {sx, sy, -2 * lz - sz}, {sx, sy, 2 * (room.length - lz) - sz}}; // back, front wall
        double nearest = 1e9;
        for (const auto& m : mirrors)
            nearest = std::min(nearest, std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
        const int expected = static_cast<int>(std::floor((nearest - room.speakerDistance) / room.speedOfSound * rate));
        for (int key : orientationKeys(roomStep))
        {
            const IntResult delay = px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &speaker, key);
            EXPECT_EQ(delay.value, expected) << p.azimuth << "/" << p.elevation;
        }
        // The room part starts with that reflection, not with silence.
        const PbrirIr part = px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, 0);
        std::vector<double> left(part.channels[0], part.channels[0] + part.sampleCount);
        EXPECT_LT(onsetSample(left, 0.05), 0.003 * rate) << p.azimuth << "/" << p.elevation;
    }
}

// Reverberation time of a response in a third-octave band by Schroeder integration and a line
// fit of the decay from -5 to -25 dB (T20).
double bandReverbTime(const std::vector<double>& ir, double centreHz)
{
    const size_t n = nextPowerOfTwo(2 * ir.size());
    const double centres[] = {centreHz * std::pow(2.0, -1.0 / 3.0), centreHz, centreHz * std::pow(2.0, 1.0 / 3.0)};
    const auto weights = bandWeights(centres, n, rate);
    auto spectrum = forwardFft(ir, n);
    for (size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] *= weights[1][k];
    const auto band = inverseFft(spectrum, n);
    std::vector<double> decay(ir.size());
    double sum = 0.0;
    for (size_t i = ir.size(); i-- > 0;)
        decay[i] = (sum += band[i] * band[i]);
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    for (size_t i = 0; i < decay.size(); ++i)
    {
        const double db = 10.0 * std::log10(decay[i] / decay[0]);
        if (db <= -5.0 && db >= -25.0)
        {
            const double t = static_cast<double>(i) / rate;
            sx += t, sy += db, sxx += t * t, sxy += t * db, count += 1;
        }
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

// Mean power density of a spectrum (n-point transform at the test rate) between two frequencies.
double bandPowerDb(const std::vector<Complex>& spectrum, size_t n, double fromHz, double toHz)
{
    const auto lo = static_cast<size_t>(std::ceil(fromHz * n / rate));
    const auto hi = std::max(lo, static_cast<size_t>(std::floor(toHz * n / rate)));
    double sum = 0.0;
    for (size_t k = lo; k <= hi; ++k)
        sum += std::norm(spectrum[k]);
    return 10.0 * std::log10(sum / static_cast<double>(hi - lo + 1));
}

TEST_F(SmallDataSet, RoomPartsHoldNoDcAndNoInfrasound)
{
    // A real loudspeaker in a real room: the band below 20 Hz lies far below the audible band,
    // in every room part of every loudspeaker, orientation and ear.
    BundlePtr bundle(px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), rate));
    ASSERT_EQ(bundle->result, DatFileLoadResult::Ok);
    const size_t n = 1 << 17;
    double least = 1e9;
    auto check = [&](const PbrirIr& part, const std::string& what) {
        ASSERT_EQ(part.result, DatFileLoadResult::Ok) << what;
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto spectrum = forwardFft(std::vector<double>(part.channels[ear], part.channels[ear] + part.sampleCount), n);
            const double margin = bandPowerDb(spectrum, n, 200.0, 4000.0) - bandPowerDb(spectrum, n, 0.0, 20.0);
            EXPECT_GE(margin, 30.0) << what << " ear " << ear;
            least = std::min(least, margin);
        }
    };
    for (int key : orientationKeys(roomStep))
    {
        for (const auto& p : embeddedSpeakerPositions())
        {
            const PbrirSpeaker speaker{p.azimuth, p.elevation};
            check(px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, key),
                  std::to_string(p.azimuth) + "/" + std::to_string(p.elevation) + " @" + std::to_string(key));
        }
        check(px_pbrir_create_from_id(bundle->pbrir, bundle->lfeId, PbrirPartType::Room, key), "LFE @" + std::to_string(key));
    }
    std::printf("0-20 Hz at least %.1f dB below 200 Hz-4 kHz\n", least);
}

TEST_F(SmallDataSet, FrontLeftRenderingIsFlatAndAtTheDownMixLevel)
{
    // Direct response plus the delayed room part, both ears' power, in octave bands from 45 Hz
    // to 16 kHz: within the direction average's tolerance of their mean, and that mean near the
    // down-mix's level for the same loudspeaker (0.435 on the left output). Third octaves would
    // resolve the pinna notch of this one direction near 8 kHz.
    const auto bed = bedFromFiles(file(""), rate);
    ASSERT_EQ(bed.front().position.azimuth, -30);
    const LoudspeakerIrs& front = bed.front();
    const size_t n = 1 << 16;
    std::vector<double> power(n / 2 + 1, 0.0);
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto& direct = ear == 0 ? front.direct.left : front.direct.right;
        const auto& room = ear == 0 ? front.room.left : front.room.right;
        std::vector<double> ir(room.size() + static_cast<size_t>(front.roomDelaySamples), 0.0);
        for (size_t i = 0; i < direct.size(); ++i)
            ir[i] += direct[i];
        for (size_t i = 0; i < room.size(); ++i)
            ir[i + static_cast<size_t>(front.roomDelaySamples)] += room[i];
        const auto spectrum = forwardFft(ir, n);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(spectrum[k]);
    }
    std::vector<double> bands;
    for (double f = 63.0; f < 16000.0; f *= 2.0)
    {
        const auto lo = static_cast<size_t>(std::max(45.0, f / std::sqrt(2.0)) * n / rate);
        const auto hi = static_cast<size_t>(std::min(16000.0, f * std::sqrt(2.0)) * n / rate);
        bands.push_back(10.0 * std::log10(std::accumulate(power.begin() + lo, power.begin() + hi, 0.0) / static_cast<double>(hi - lo)));
    }
    const double mean = std::accumulate(bands.begin(), bands.end(), 0.0) / static_cast<double>(bands.size());
    for (size_t b = 0; b < bands.size(); ++b)
        EXPECT_NEAR(bands[b], mean, 3.0) << 63.0 * std::pow(2.0, b) << " Hz";
    EXPECT_NEAR(mean, 20.0 * std::log10(0.435), 3.0);
}

TEST_F(SmallDataSet, RoomDecayMatchesTheRoomsReverberationTime)
{
    BundlePtr bundle(px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), rate));
    ASSERT_EQ(bundle->result, DatFileLoadResult::Ok);
    const RoomConfig room = defaultRoomConfig();
    const auto eyring = eyringReverbTimes(room);
    const auto sabine = sabineReverbTimes(room);
    // Each loudspeaker's tail is an independent draw: average over all of them.
    for (size_t b : {1u, 2u, 3u, 4u, 5u})  // 250 Hz .. 4 kHz
    {
        double measured = 0.0;
        for (const auto& p : embeddedSpeakerPositions())
        {
            const PbrirSpeaker speaker{p.azimuth, p.elevation};
            const PbrirIr part = px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, 0);
            ASSERT_EQ(part.result, DatFileLoadResult::Ok);
            for (int ear = 0; ear < 2; ++ear)
                measured += bandReverbTime(std::vector<double>(part.channels[ear], part.channels[ear] + part.sampleCount),
                                           room.bandsHz[b]);
        }
        measured /= 2.0 * static_cast<double>(embeddedSpeakerPositions().size());
        std::printf("%g Hz: T20 %.3f s, Eyring %.3f s, Sabine %.3f s\n", room.bandsHz[b], measured, eyring[b], sabine[b]);
        EXPECT_NEAR(measured, eyring[b], 0.15 * eyring[b]) << room.bandsHz[b] << " Hz";
    }
}

TEST_F(SmallDataSet, HeadphoneModelsHaveBothPhasesAtEveryRate)
{
    const std::string path = file("hpc.dat");
    AvailableHpcBundle* names = px_available_hpc_bundle_create(path.c_str());
    ASSERT_EQ(names->result, DatFileLoadResult::Ok);
    ASSERT_EQ(names->count, 2u);
    EXPECT_STREQ(names->names[0]->data, "Flat (no correction)");
    EXPECT_STREQ(names->names[1]->data, "Test Phones");
    px_available_hpc_bundle_destroy(names);

    HpcIr* flat = px_hpc_create(path.c_str(), "Flat (no correction)", FilterType::MinimumPhase, rate);
    ASSERT_EQ(flat->result, DatFileLoadResult::Ok);
    ASSERT_EQ(flat->ir->length, 1u);
    EXPECT_EQ(flat->ir->samples[0], 1.0f);
    px_hpc_destroy(flat);

    for (FilterType type : {FilterType::MinimumPhase, FilterType::LinearPhase})
    {
        HpcIr* ir = px_hpc_create(path.c_str(), "Test Phones", type, rate);
        ASSERT_EQ(ir->result, DatFileLoadResult::Ok);
        ASSERT_GT(ir->ir->length, 0u);
        EXPECT_LE(ir->ir->length, static_cast<uint64_t>(0.103 * rate));
        // +6 dB peak at 1 kHz after a -6 dB preamp: 0 dB at 1 kHz, -6 dB far away.
        const std::vector<double> x(ir->ir->samples, ir->ir->samples + ir->ir->length);
        const size_t n = 65536;
        const auto spectrum = forwardFft(x, n);
        auto level = [&](double f) { return 20.0 * std::log10(std::abs(spectrum[static_cast<size_t>(f * n / rate)])); };
        EXPECT_NEAR(level(1000.0), 0.0, 0.3);
        EXPECT_NEAR(level(100.0), -6.0, 0.3);
        EXPECT_NEAR(level(10000.0), -6.0, 0.3);
        if (type == FilterType::LinearPhase)
        {
            const size_t len = x.size();
            for (size_t i = 0; i < len / 2; ++i)
                ASSERT_NEAR(x[i], x[len - 1 - i], 1e-6);
        }
        px_hpc_destroy(ir);
    }
    HpcIr* missingRate = px_hpc_create(path.c_str(), "Test Phones", FilterType::MinimumPhase, 44100);
    EXPECT_EQ(missingRate->result, DatFileLoadResult::SampleRateNotFound);
    px_hpc_destroy(missingRate);
}

TEST_F(SmallDataSet, RefusesToReplaceADataSetUnlessForced)
{
    BuildOptions options;
    options.outDir = (dir / "data").string();
    options.sofaPath = "/nonexistent.sofa";
    options.rates = {rate};
    const auto guideWritten = fs::last_write_time(file(headGuideFileName));
    EXPECT_THROW(buildDataSet(options), DataSetException);
    EXPECT_EQ(fs::last_write_time(file(headGuideFileName)), guideWritten);
    options.force = true;  // now the missing SOFA file stops it, after the existing files were accepted
    EXPECT_THROW(buildDataSet(options), SofaException);
    EXPECT_TRUE(fs::exists(file("hrir.dat")));
}

// A disk that fills up while a new set is written (here after its HRIR file, on coarser grids)
// leaves the old set whole: no file replaced, none left half-written.
TEST_F(SmallDataSet, FullDiskLeavesTheOldSetWhole)
{
    std::map<std::string, std::string> before;
    for (const auto& f : report.files)
        before[f.path] = mirova::test::readBytes(f.path);
    BuildOptions options;
    options.outDir = (dir / "data").string();
    options.sofaPath = defaultSofaPath;
    options.rates = {rate};
    options.hrirResolution = 2 * hrirStep;
    options.roomResolution = 2 * roomStep;
    options.threads = 2;
    options.force = true;
    {
        const mirova::test::ScopedFullDisk full(fs::file_size(file("hrir.dat")));
        EXPECT_ANY_THROW(buildDataSet(options));
    }
    for (const auto& [path, bytes] : before)
        EXPECT_TRUE(mirova::test::readBytes(path) == bytes) << path << " was changed";
    for (const auto& entry : fs::directory_iterator(dir / "data"))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    std::ostringstream out, err;
    EXPECT_EQ(describeDataSet((dir / "data").string(), out, err), 0) << err.str();
}

TEST_F(SmallDataSet, InfoListsTheDataSetAndNamesDamagedFiles)
{
    std::ostringstream out, err;
    EXPECT_EQ(describeDataSet((dir / "data").string(), out, err), 0) << err.str();
    for (const char* expected : {"set 1 \"Quolt\": grid 15 deg, 13 rows x 25 points = 325 directions", "48000 Hz",
                                 "loudspeakers (15)", "plus LFE", "orientations (4): 0 90 180 -90",
                                 "\"Flat (no correction)\"", "\"Test Phones\"", "version 1.0.0",
                                 "Level against the stereo down-mix", "front-left loudspeaker: pink noise ", "7.1.4 bed: "})
        EXPECT_NE(out.str().find(expected), std::string::npos) << expected << "\n" << out.str();

    const fs::path damaged = dir / "damaged";
    fs::create_directories(damaged);
    fs::copy_file(dir / "data" / "hpc.dat", damaged / "hpc.dat", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "data" / "48000_pbrir.dat", damaged / "48000_pbrir.dat", fs::copy_options::overwrite_existing);
    fs::resize_file(damaged / "48000_pbrir.dat", fs::file_size(damaged / "48000_pbrir.dat") / 2);
    std::ofstream(damaged / "hrir.dat") << "not a data file";
    std::ostringstream out2, err2;
    EXPECT_EQ(describeDataSet(damaged.string(), out2, err2), 2);
    EXPECT_NE(err2.str().find("hrir.dat: damaged or not an HRIR file"), std::string::npos) << err2.str();
    EXPECT_NE(err2.str().find("48000_pbrir.dat: damaged or not a PBRIR file"), std::string::npos) << err2.str();
    std::ostringstream out3, err3;
    EXPECT_GT(describeDataSet((dir / "nowhere").string(), out3, err3), 0);
}

}  // namespace
}  // namespace quolt::veskadata
