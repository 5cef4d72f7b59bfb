#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/HrirBuilder.h"
#include "tools/veska-data/src/RoomModel.h"
#include "tools/veska-data/src/RoomRenderer.h"
#include "tools/veska-data/src/Sofa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace quolt::veskadata
{
namespace
{

TEST(RoomConfig, BuiltInRoomIsATreatedControlRoom)
{
    const RoomConfig room = defaultRoomConfig();
    EXPECT_NO_THROW(validateRoomConfig(room, "built-in"));
    const double floorArea = room.width * room.length;
    EXPECT_GE(floorArea, 30.0);
    EXPECT_LE(floorArea, 45.0);
    const auto times = eyringReverbTimes(room);
    const auto sabine = sabineReverbTimes(room);
    for (size_t b = 0; b < times.size(); ++b)
    {
        EXPECT_GE(times[b], 0.17) << room.bandsHz[b];
        EXPECT_LE(times[b], 0.35) << room.bandsHz[b];
        EXPECT_LT(times[b], sabine[b]);  // Eyring is shorter for absorbent rooms
    }
    EXPECT_GT(times.front(), times[3]);  // rising toward low frequencies
}

TEST(RoomConfig, BuiltInYamlReadsBackAsTheBuiltInRoom)
{
    const RoomConfig parsed = parseRoomConfig(defaultRoomYaml(), "template");
    const RoomConfig room = defaultRoomConfig();
    EXPECT_EQ(parsed.width, room.width);
    EXPECT_EQ(parsed.listenerFromFrontWall, room.listenerFromFrontWall);
    EXPECT_EQ(parsed.bandsHz, room.bandsHz);
    EXPECT_EQ(parsed.absorption, room.absorption);
    EXPECT_EQ(parsed.speakerDirectivity, room.speakerDirectivity);
    EXPECT_EQ(parsed.speakerHighPassHz, room.speakerHighPassHz);
    EXPECT_EQ(parsed.speakerHighPassOrder, room.speakerHighPassOrder);
    EXPECT_EQ(parseRoomConfig("", "empty").width, room.width);
}

TEST(RoomConfig, PartialDescriptionOverridesOnlyItsKeys)
{
    const RoomConfig room = parseRoomConfig("room: {width: 7.0}\nabsorption:\n  all: [0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3]\n  floor: [0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1]\n", "t");
    EXPECT_EQ(room.width, 7.0);
    EXPECT_EQ(room.length, defaultRoomConfig().length);
    EXPECT_EQ(room.absorption[LeftWall][0], 0.3);
    EXPECT_EQ(room.absorption[Floor][0], 0.1);
    const RoomConfig sealed = parseRoomConfig("speakerHighPass: {frequency: 60, order: 2}\n", "t");
    EXPECT_EQ(sealed.speakerHighPassHz, 60.0);
    EXPECT_EQ(sealed.speakerHighPassOrder, 2);
}

TEST(RoomConfig, BadDescriptionsAreRejectedWithTheReason)
{
    const struct
    {
        const char* yaml;
        const char* reason;
    } cases[] = {
        {"room: [", "not valid YAML"},
        {"rooms: {width: 5}", "unknown key \"rooms\""},
        {"room: {width: wide}", "\"room.width\" must be a number"},
        {"room: {width: -3}", "dimensions must be positive"},
        {"room: {width: 3.0}", "do not fit between the walls"},
        {"room: {height: 2.0}", "do not fit between floor and ceiling"},
        {"imageSourceOrder: 2", "imageSourceOrder must lie between 3 and 12"},
        {"imageSourceOrder: 4.5", "whole number"},
        {"absorption: {floor: [0.2, 0.2]}", "needs one value per band"},
        {"absorption: {floor: [0.2, 0.2, 0.2, 0.2, 1.0, 0.2, 0.2]}", "values must lie in (0, 0.99]"},
        {"bands: [125, 100]", "positive and rising"},
        {"absorption: 3", "\"absorption\" must be a map"},
        {"speakerDirectivity: [1, 1, 1, 1, 1, 1, 0.2]", "speakerDirectivity values must lie in [0.5, 1]"},
        {"speakerDirectivity: [1, 1]", "speakerDirectivity needs one value per band"},
        {"speakerHighPass: {frequency: 5}", "speakerHighPass.frequency must lie between 10 and 200 Hz"},
        {"speakerHighPass: {order: 0}", "speakerHighPass.order must lie between 1 and 8"},
        {"speakerHighPass: {order: 2.5}", "whole number"},
        {"speakerHighPass: {slope: 24}", "unknown key \"slope\""},
        {"room:\n  width: 6.4\n  ? height: 3.2\n", "a key in room is not a name"},
    };
    for (const auto& c : cases)
    {
        try
        {
            parseRoomConfig(c.yaml, "room.yaml");
            ADD_FAILURE() << "accepted: " << c.yaml;
        }
        catch (const RoomConfigException& e)
        {
            const std::string message = e.what();
            EXPECT_NE(message.find("room.yaml"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.yaml << " -> " << message;
        }
    }
    EXPECT_THROW(loadRoomConfig("/nonexistent/room.yaml"), RoomConfigException);
}

TEST(ImageSources, FirstReflectionsComeFromTheNearestSurfacesInTime)
{
    RoomConfig room = defaultRoomConfig();
    const auto reflections = imageSources(room, 0.0, 0.0);  // centre loudspeaker, 2 m ahead
    ASSERT_FALSE(reflections.empty());
    // Floor: ear height 1.2 m, so the floor image lies 2.4 m below: path sqrt(2^2 + 2.4^2).
    const double floorPath = std::hypot(2.0, 2.0 * room.earHeight);
    EXPECT_NEAR(reflections.front().delaySeconds, (floorPath - 2.0) / room.speedOfSound, 1e-9);
    EXPECT_EQ(reflections.front().order, 1);
    EXPECT_LT(reflections.front().elevation, 0.0);
    for (size_t i = 1; i < reflections.size(); ++i)
        EXPECT_LE(reflections[i - 1].delaySeconds, reflections[i].delaySeconds);
    // The front wall's reflection leaves the loudspeaker from its back: the directional high
    // band is weaker there than the omnidirectional low band, beyond what absorption explains.
    const double frontPath = 2.0 * room.listenerFromFrontWall - 2.0;
    int found = 0;
    for (const auto& r : reflections)
        if (r.order == 1 && std::abs(r.delaySeconds - (frontPath - 2.0) / room.speedOfSound) < 1e-9)
        {
            ++found;
            const double lowReflectance = std::sqrt(1.0 - room.absorption[FrontWall].front());
            const double highReflectance = std::sqrt(1.0 - room.absorption[FrontWall].back());
            EXPECT_LT(r.gains.back() / highReflectance, 0.5 * r.gains.front() / lowReflectance);
        }
    EXPECT_EQ(found, 1);
    // Order 6 at most, and the next order starts later than the first reflection of order 1.
    int highest = 0;
    for (const auto& r : reflections)
        highest = std::max(highest, r.order);
    EXPECT_EQ(highest, room.imageSourceOrder);
    EXPECT_GT(imageSourceMixingTime(room, 0.0, 0.0), 0.03);
}

class RoomRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        HrirBuildSettings settings;
        settings.resolution = 15;
        settings.rates = {48000};
        settings.threads = 2;
        grid = new HrirGrid(buildHrirGrid(loadSofa(defaultSofaPath), settings));
    }
    static void TearDownTestSuite() { delete grid; }
    static HrirGrid* grid;
};

HrirGrid* RoomRendering::grid = nullptr;

double windowEnergy(const StereoIr& ir, double fromSeconds, double toSeconds, int delaySamples)
{
    double e = 0.0;
    const long from = std::lround(fromSeconds * 48000) - delaySamples;
    const long to = std::lround(toSeconds * 48000) - delaySamples;
    for (long n = std::max(0L, from); n < std::min<long>(to, static_cast<long>(ir.left.size())); ++n)
        e += ir.left[static_cast<size_t>(n)] * ir.left[static_cast<size_t>(n)] + ir.right[static_cast<size_t>(n)] * ir.right[static_cast<size_t>(n)];
    return e;
}

TEST_F(RoomRendering, EarlyReflectionsAndTailJoinWithoutEnergyStep)
{
    const RoomConfig room = defaultRoomConfig();
    double before = 0.0;
    double after = 0.0;
    double midTime = 0.0;
    const double window = 0.010;
    for (const auto& p : embeddedSpeakerPositions())
    {
        SpeakerRoom speaker(room, *grid, 0, p.azimuth, p.elevation, 17 + p.azimuth);
        const double mix = speaker.mixingTimeSeconds();
        const RoomPart part = speaker.render(0.0);
        // Only early reflections before the crossfade, only tail after it.
        before += windowEnergy(part.ir, mix - 0.010 - window, mix - 0.010, part.roomPartDelaySamples);
        after += windowEnergy(part.ir, mix, mix + window, part.roomPartDelaySamples);
        midTime = 0.010 + window;
    }
    const double t = eyringReverbTimes(room)[3];
    const double expectedDb = -60.0 * midTime / t;  // decay between the two windows' centres
    const double measuredDb = 10.0 * std::log10(after / before);
    EXPECT_NEAR(measuredDb, expectedDb, 2.0);
    std::printf("energy change across the join: %.2f dB, decay alone %.2f dB\n", measuredDb, expectedDb);
}

TEST_F(RoomRendering, TurningTheHeadMovesTheReflectionsNotTheTail)
{
    const RoomConfig room = defaultRoomConfig();
    SpeakerRoom speaker(room, *grid, 0, -30.0, 0.0, 5);
    const RoomPart front = speaker.render(0.0);
    const RoomPart turned = speaker.render(90.0);
    EXPECT_EQ(front.roomPartDelaySamples, turned.roomPartDelaySamples);
    ASSERT_EQ(front.ir.left.size(), turned.ir.left.size());
    const long mix = std::lround(speaker.mixingTimeSeconds() * 48000) - front.roomPartDelaySamples;
    double earlyDifference = 0.0;
    for (long n = 0; n < mix - 480; ++n)
        earlyDifference += std::abs(front.ir.left[static_cast<size_t>(n)] - turned.ir.left[static_cast<size_t>(n)]);
    EXPECT_GT(earlyDifference, 0.1);
    // After the join only the tail remains (plus the band filters' faint ringing).
    double tail = 0.0;
    double difference = 0.0;
    for (size_t n = static_cast<size_t>(mix + 480); n < front.ir.left.size(); ++n)
    {
        tail += front.ir.left[n] * front.ir.left[n];
        difference += (front.ir.left[n] - turned.ir.left[n]) * (front.ir.left[n] - turned.ir.left[n]);
    }
    EXPECT_LT(difference, 1e-4 * tail);
}

TEST(DiffuseCoherence, FallsFromOneAtLowFrequencies)
{
    EXPECT_NEAR(diffuseInterauralCoherence(0.0), 1.0, 1e-12);
    EXPECT_GT(diffuseInterauralCoherence(100.0), 0.9);
    EXPECT_LT(std::abs(diffuseInterauralCoherence(2000.0)), 0.2);
}

}  // namespace
}  // namespace quolt::veskadata
