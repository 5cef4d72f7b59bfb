// Room parts from measured SOFA room responses: reading every layout, the angle conventions,
// the mapping of loudspeakers to emitters, the choice of views per yaw, and the refusals.

#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-data/src/Info.h"
#include "tools/veska-data/src/MeasuredRoom.h"
#include "tools/veska-data/src/Sofa.h"
#include "tools/veska-data/tests/SofaRoomWriter.h"
#include "vellserial/px_pbrir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

using namespace test;

// Loudspeakers at -30 (left), 30 (right) and 0, and the LFE; SOFA writes them at 30, -30, 0.
const std::vector<SpeakerPosition> speakers{{-30, 0}, {30, 0}, {0, 0}, lfePosition};
constexpr size_t lfe = 3;
const std::vector<int> keys = orientationKeys(15);

SofaRoom threeSpeakers(std::vector<double> views = yawGrid(15))
{
    SofaRoom room;
    room.emitters = {{30, 0}, {-30, 0}, {0, 0}};
    room.views = std::move(views);
    return room;
}

size_t keyIndex(int key)
{
    return static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

// What a room part encodes (SofaRoomWriter.h): the emitter's number and the view's SOFA yaw.
struct Decoded
{
    int emitter = -1;
    double sofaYaw = 0.0;
    double leftToRightDb = 0.0;
};

Decoded decode(const RoomPart& part)
{
    const auto& x = part.ir.left;
    size_t a = 0;
    for (size_t i = 0; i < 400 && i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[a]))
            a = i;
    double sum = 0.0, moment = 0.0;
    for (size_t i = a + 600; i < a + 1200 && i < x.size(); ++i)
        sum += std::abs(x[i]), moment += std::abs(x[i]) * static_cast<double>(i);
    Decoded d;
    d.emitter = static_cast<int>(std::lround(std::abs(x[a]) / sum / 0.1)) - 1;
    d.sofaYaw = moment / sum - static_cast<double>(a) - static_cast<double>(reflectionBOffset);
    d.leftToRightDb = 20.0 * std::log10(std::abs(x[a]) / std::abs(part.ir.right[a]));
    return d;
}

class MeasuredRooms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        HrirBuildSettings settings;
        settings.resolution = 15;
        settings.rates = {48000};
        grid = new HrirGrid(buildHrirGrid(loadSofa(defaultSofaPath), settings));
    }
    static void TearDownTestSuite() { delete grid; }

    std::string write(const SofaRoom& room, const std::string& name = "room.sofa")
    {
        const std::string path = dir.file(name);
        writeSofaRoom(path, room);
        return path;
    }
    MeasuredRoom open(std::vector<std::string> files, bool staticRoom = false,
                      std::vector<std::pair<std::string, std::string>> map = {},
                      const std::vector<SpeakerPosition>& positions = speakers, size_t lfeIndex = lfe)
    {
        return MeasuredRoom({std::move(files), std::move(map), staticRoom}, positions, lfeIndex, keys);
    }
    RoomPart render(const MeasuredRoom& room, size_t position, int key)
    {
        return room.render(position, keyIndex(key), *grid, 0, 1.0);
    }

    mirova::test::TemporaryDirectory dir{"veska-measured-room"};
    static HrirGrid* grid;
};

HrirGrid* MeasuredRooms::grid = nullptr;

TEST_F(MeasuredRooms, RightLoudspeakerAndRightTurnAreSofasNegativeAngles)
{
    const MeasuredRoom room = open({write(threeSpeakers())});
    // VESKA's +30 (right) is SOFA's -30, emitter 1; at head yaw +30 the view SOFA lists at -30.
    const Decoded right = decode(render(room, 1, 30));
    EXPECT_EQ(right.emitter, 1);
    EXPECT_NEAR(right.sofaYaw, -30.0, 0.01);
    const Decoded left = decode(render(room, 0, -45));
    EXPECT_EQ(left.emitter, 0);
    EXPECT_NEAR(left.sofaYaw, 45.0, 0.01);
    // Head straight: the left loudspeaker's room is louder in the left ear, the right one's in the right.
    EXPECT_GT(decode(render(room, 0, 0)).leftToRightDb, 3.0);
    EXPECT_LT(decode(render(room, 1, 0)).leftToRightDb, -3.0);
    // The LFE takes the front centre's emitter.
    EXPECT_EQ(decode(render(room, lfe, 0)).emitter, 2);
}

TEST_F(MeasuredRooms, EveryLayoutAndCoordinateFormReadsAlike)
{
    const RoomPart reference = render(open({write(threeSpeakers(), "reference.sofa")}), 0, 30);
    struct Case
    {
        const char* name;
        std::function<void(SofaRoom&)> change;
    };
    const Case cases[] = {
        {"M R N E, SingleRoomMIMOSRIR", [](SofaRoom& r) { r.layout = IrLayout::EmitterAfterSamples, r.convention = "SingleRoomMIMOSRIR"; }},
        {"M R N E, GeneralFIR-E", [](SofaRoom& r) { r.layout = IrLayout::EmitterAfterSamples, r.convention = "GeneralFIR-E"; }},
        {"contiguous", [](SofaRoom& r) { r.compressed = false; }},
        {"cartesian, listener off the origin", [](SofaRoom& r) { r.coordinates = Coordinates::Cartesian; }},
        {"cartesian without Type", [](SofaRoom& r) { r.coordinates = Coordinates::Untyped; }},
        {"receivers swapped", [](SofaRoom& r) { r.swapReceivers = true; }},
        {"right ear in Data.Delay", [](SofaRoom& r) { r.rightEarDelay = 8; }},
    };
    for (const auto& c : cases)
    {
        SofaRoom room = threeSpeakers();
        c.change(room);
        const MeasuredRoom measured = open({write(room)});
        EXPECT_EQ(measured.describe().find("no Type attribute; read as cartesian") != std::string::npos,
                  room.coordinates == Coordinates::Untyped) << c.name;
        const RoomPart part = render(measured, 0, 30);
        EXPECT_EQ(part.roomPartDelaySamples, reference.roomPartDelaySamples) << c.name;
        // A delay lengthens the response by its leading samples, nothing else.
        ASSERT_LE(part.ir.left.size() - reference.ir.left.size(), static_cast<size_t>(room.rightEarDelay)) << c.name;
        for (size_t i = 0; i < reference.ir.left.size(); ++i)
        {
            ASSERT_NEAR(part.ir.left[i], reference.ir.left[i], 1e-6) << c.name << " left " << i;
            ASSERT_NEAR(part.ir.right[i], reference.ir.right[i], 1e-6) << c.name << " right " << i;
        }
    }
}

TEST_F(MeasuredRooms, SingleEmitterFilesGiveOneLoudspeakerEach)
{
    std::vector<std::string> files;
    for (double az : {30.0, -30.0, 0.0})
    {
        SofaRoom room = threeSpeakers();
        room.convention = "SingleRoomSRIR";
        room.layout = IrLayout::SingleEmitter;
        room.emitters = {{az, 0}};
        files.push_back(write(room, "speaker" + std::to_string(files.size()) + ".sofa"));
    }
    const MeasuredRoom room = open(files);
    const Decoded right = decode(render(room, 1, 30));
    EXPECT_EQ(right.emitter, 0);  // each file's only emitter
    EXPECT_NEAR(right.sofaYaw, -30.0, 0.01);
    EXPECT_LT(decode(render(room, 1, 0)).leftToRightDb, -3.0);
}

TEST_F(MeasuredRooms, ViewsOffTheStepAreInterpolatedFromTheirNeighbours)
{
    for (double step : {2.0, 10.0, 15.0})
    {
        const MeasuredRoom room = open({write(threeSpeakers(yawGrid(step)))});
        for (int key : {0, 15, 30, -75, 180})
            EXPECT_NEAR(decode(render(room, 2, key)).sofaYaw, key == 180 ? -180.0 : -key, 0.5)
                << "grid " << step << ", yaw " << key;
    }
}

TEST_F(MeasuredRooms, OneViewIsUsedForEveryYawOnlyWhenStatic)
{
    const std::string file = write(threeSpeakers({0.0}));
    try
    {
        open({file});
        FAIL() << "a single view was accepted without --static";
    }
    catch (const DataSetException& e)
    {
        EXPECT_NE(std::string(e.what()).find("--static"), std::string::npos) << e.what();
    }
    const MeasuredRoom room = open({file}, true);
    for (int key : {0, 90, -150})
        EXPECT_NEAR(decode(render(room, 1, key)).sofaYaw, 0.0, 0.01);
    EXPECT_NE(room.describe().find("room stays fixed"), std::string::npos);
}

TEST_F(MeasuredRooms, MappingOverridesTheNearestEmitter)
{
    SofaRoom source = threeSpeakers();
    source.emitters.push_back({110, 0});
    const MeasuredRoom room = open({write(source)}, false, {{"-30/0", "4"}, {"LFE", "2"}});
    EXPECT_EQ(decode(render(room, 0, 0)).emitter, 3);
    EXPECT_EQ(decode(render(room, lfe, 0)).emitter, 1);
}

TEST_F(MeasuredRooms, FaultsAreRefusedWithFileVariableAndIndex)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<std::string>()> files;
        std::vector<SpeakerPosition> positions;
        std::string expected;
    };
    auto one = [&](std::function<void(SofaRoom&)> change) {
        return [this, change] {
            SofaRoom room = threeSpeakers();
            change(room);
            return std::vector<std::string>{write(room)};
        };
    };
    const Case cases[] = {
        {"not SOFA", [&] { std::ofstream(dir.file("text.sofa")) << "hello"; return std::vector<std::string>{dir.file("text.sofa")}; },
         speakers, "text.sofa: not a SOFA file"},
        {"unsupported convention", one([](SofaRoom& r) { r.convention = "SimpleFreeFieldHRIR"; }), speakers,
         "unsupported SOFA convention \"SimpleFreeFieldHRIR\""},
        {"tilted head", one([](SofaRoom& r) { r.viewElevation = 10.0; }), speakers, "ListenerView[0] tilts the head"},
        {"NaN", one([](SofaRoom& r) { r.nan = true; }), speakers, "room.sofa: Data.IR[M=0, R=0, E=0] holds NaN"},
        {"views only from -90 to 90", one([](SofaRoom& r) { r.views = yawGrid(15, -90, 91); }), speakers,
         "yaw 105° is not covered"},
        {"missing loudspeaker", one([](SofaRoom&) {}), {{-30, 0}, {110, 0}, lfePosition},
         "no emitter within 5 degrees of the loudspeaker at 110/0 (azimuth/elevation); the nearest is emitter 2"},
        {"two loudspeakers on one emitter", one([](SofaRoom&) {}), {{0, 0}, {4, 0}, {-30, 0}, lfePosition},
         "the loudspeakers at 0/0 and 4/0 would share emitter 3"},
        {"mixed rates",
         [&] {
             SofaRoom a = threeSpeakers();
             SofaRoom b = threeSpeakers();
             b.sampleRate = 44100.0;
             return std::vector<std::string>{write(a, "a.sofa"), write(b, "b.sofa")};
         },
         speakers, "mixed sample rates"},
    };
    for (const auto& c : cases)
    {
        try
        {
            open(c.files(), false, {}, c.positions, c.positions.size() - 1);
            ADD_FAILURE() << c.name << ": accepted";
        }
        catch (const DataSetException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST_F(MeasuredRooms, A44kFileIsResampledBeforeTheCut)
{
    SofaRoom source = threeSpeakers();
    source.sampleRate = 44100.0;
    const RoomPart part = render(open({write(source)}), 1, 30);
    // Reflection B of the -30 view lies (340 + 880 - 30 - 100) samples at 44.1 kHz after the direct
    // sound; the cut starts the direct window after the onset, found on the resampled impulse's rising edge.
    size_t peak = 0;
    for (size_t i = 0; i < part.ir.right.size(); ++i)
        if (std::abs(part.ir.right[i]) > std::abs(part.ir.right[peak]))
            peak = i;
    const double expected = (340.0 + 880.0 - 30.0 - 100.0) * 48000.0 / 44100.0 - directWindowSeconds * 48000.0;
    EXPECT_NEAR(static_cast<double>(peak), expected, 3.0);
}

TEST_F(MeasuredRooms, ANoisyTailEndsAtTheNoiseFloorAndACleanDecayIsKept)
{
    // One emitter ahead, one view; a tail of RMS 0.05 falling 60 dB in 0.2 s from reflection A,
    // over a floor `floorDb` below the tail's start: the decay meets the floor floorDb / 300 s
    // later. The room part starts the direct window after the direct sound (sample 100).
    struct Case
    {
        double floorDb;  // none: a clean decay, kept to the longest room part
        double expectedEndSeconds;
    };
    const double roomStart = 100.0 + directWindowSeconds * 48000.0;
    const Case cases[] = {{30.0, reflectionA / 48000.0 + 0.1}, {45.0, reflectionA / 48000.0 + 0.15},
                          {0.0, (roomStart + static_cast<double>(vellserial::roomIrCapacity(48000))) / 48000.0}};
    for (const auto& c : cases)
    {
        SofaRoom source;
        source.emitters = {{0, 0}};
        source.views = {0.0};
        source.length = 24000;  // 0.5 s
        source.tailLevel = 0.05;
        source.noiseLevel = c.floorDb > 0.0 ? 0.05 * std::pow(10.0, -c.floorDb / 20.0) : 0.0;
        const MeasuredRoom room = open({write(source)}, true, {}, {{0, 0}, lfePosition}, 1);
        const RoomPart part = render(room, 0, 0);
        const double endSeconds = (roomStart + static_cast<double>(part.ir.left.size())) / 48000.0;
        // The floor is found in 10 ms blocks.
        EXPECT_NEAR(endSeconds, c.expectedEndSeconds, 0.011) << "floor " << c.floorDb << " dB";
    }
}

}  // namespace
}  // namespace quolt::veskadata

namespace quolt::veskadata
{
namespace
{

using namespace test;

struct BundleDeleter
{
    void operator()(AvailablePbrirBundle* b) const { px_available_pbrir_bundle_destroy(b); }
};

// Every loudspeaker of the built-in setups, written as SOFA emitters (azimuth to the left).
SofaRoom everyLoudspeaker(std::vector<double> views)
{
    SofaRoom room;
    for (const auto& p : embeddedSpeakerPositions())
        room.emitters.emplace_back(-p.azimuth, p.elevation);
    room.views = std::move(views);
    return room;
}

BuildOptions measuredBuild(const mirova::test::TemporaryDirectory& dir, std::vector<std::string> files)
{
    BuildOptions options;
    options.outDir = dir.file("data");
    options.sofaPath = defaultSofaPath;
    options.rates = {48000};
    options.hrirResolution = 15;
    options.threads = 2;
    options.brirFiles = std::move(files);
    return options;
}

TEST(MeasuredDataSet, RightLoudspeakerTurnedRightReadsSofasNegativeViewsEndToEnd)
{
    mirova::test::TemporaryDirectory dir("veska-measured-set");
    const std::string sofa = dir.file("room.sofa");
    writeSofaRoom(sofa, everyLoudspeaker(yawGrid(15)));
    const BuildReport report = buildDataSet(measuredBuild(dir, {sofa}));
    EXPECT_NE(report.roomReport.find("Direct-to-reverberant ratio"), std::string::npos);

    std::unique_ptr<AvailablePbrirBundle, BundleDeleter> bundle(
        px_available_pbrir_bundle_create((dir.path() / "data" / "48000_pbrir.dat").c_str(), 48000));
    ASSERT_EQ(bundle->result, DatFileLoadResult::Ok);
    const auto& positions = embeddedSpeakerPositions();
    const auto right = std::find_if(positions.begin(), positions.end(), [](const SpeakerPosition& p) { return p.azimuth == 30 && p.elevation == 0; });
    ASSERT_NE(right, positions.end());
    const PbrirSpeaker speaker{30, 0};
    const PbrirIr room = px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, 30);
    ASSERT_EQ(room.result, DatFileLoadResult::Ok);
    RoomPart part;
    part.ir.left.assign(room.channels[0], room.channels[0] + room.sampleCount);
    part.ir.right.assign(room.channels[1], room.channels[1] + room.sampleCount);
    // The emitter SOFA lists at -30, seen from the view it lists at -30.
    size_t a = 0;
    for (size_t i = 0; i < 400; ++i)
        if (std::abs(part.ir.left[i]) > std::abs(part.ir.left[a]))
            a = i;
    size_t b = a + 600;
    for (size_t i = a + 600; i < a + 1200; ++i)
        if (std::abs(part.ir.left[i]) > std::abs(part.ir.left[b]))
            b = i;
    EXPECT_EQ(static_cast<double>(b - a) - static_cast<double>(reflectionBOffset), -30.0);
    EXPECT_EQ(std::lround(std::abs(part.ir.left[a]) / std::abs(part.ir.left[b]) / 0.1) - 1,
              static_cast<long>(right - positions.begin()));

    std::ostringstream out, err;
    EXPECT_EQ(describeDataSet(dir.file("data"), out, err), 0) << err.str();
    for (const char* expected : {"room.sofa: MultiSpeakerBRIR", "loudspeaker 30/0: emitter", "yaw coverage", "Direct-to-reverberant ratio"})
        EXPECT_NE(out.str().find(expected), std::string::npos) << expected << "\n" << out.str();
}

TEST(MeasuredDataSet, AReadErrorHalfWayNamesFileVariableAndIndexAndWritesNothing)
{
    // Every loudspeaker on one emitter; one chunk per measurement with a checksum, so damage to
    // measurement 20's chunk fails that read only, after the header and earlier reads succeeded.
    mirova::test::TemporaryDirectory dir("veska-measured-set");
    SofaRoom source;
    source.emitters = {{0, 0}};
    source.views = yawGrid(15);
    source.checksummed = true;
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> damage;
        std::string expected;
    };
    auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const Case cases[] = {
        {"a damaged chunk",
         [&](const std::string& path) {
             // Measurement 20's left ear from reflection A to B (a distance unique to the view), in
             // the raw chunk.
             const std::vector<double> x = sofaRoomResponse(source, 20, 0, true);
             const size_t b = reflectionA + reflectionBOffset + 120;
             const std::string pattern(reinterpret_cast<const char*>(x.data() + reflectionA), (b + 1 - reflectionA) * sizeof(double));
             std::string bytes = readAll(path);
             const size_t at = bytes.find(pattern);
             ASSERT_NE(at, std::string::npos);
             ASSERT_EQ(bytes.find(pattern, at + 1), std::string::npos);
             bytes[at + 3] ^= 0x5a;
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         },
         "room.sofa: Data.IR[M=20, R=0, E=0]: read error"},
        {"a file cut after its header",
         [&](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); },
         "room.sofa: not a SOFA file"},
    };
    for (const auto& c : cases)
    {
        const std::string sofa = dir.file("room.sofa");
        writeSofaRoom(sofa, source);
        c.damage(sofa);
        BuildOptions options = measuredBuild(dir, {sofa});
        options.brirMap = mapEveryLoudspeakerTo(1);
        try
        {
            buildDataSet(options);
            ADD_FAILURE() << c.name << ": built";
        }
        catch (const DataSetException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(options.outDir)) << c.name;
    }
}

TEST(MeasuredDataSet, AFailedBuildLeavesThePreviousDataSetUntouched)
{
    mirova::test::TemporaryDirectory dir("veska-measured-set");
    std::filesystem::create_directories(dir.file("data"));
    std::ofstream(dir.file("data") + "/hrir.dat") << "previous";
    const std::string sofa = dir.file("half.sofa");
    writeSofaRoom(sofa, everyLoudspeaker(yawGrid(15, -90, 91)));
    BuildOptions options = measuredBuild(dir, {sofa});
    options.force = true;
    EXPECT_THROW(buildDataSet(options), DataSetException);
    std::ifstream previous(dir.file("data") + "/hrir.dat");
    std::string text;
    previous >> text;
    EXPECT_EQ(text, "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("data")), std::filesystem::directory_iterator{}), 1);
}

}  // namespace
}  // namespace quolt::veskadata
