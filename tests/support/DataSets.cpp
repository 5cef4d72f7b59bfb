/*
 * Defines the contents of the three shared data sets. impulses places unit impulses so that sample
 * positions reveal the selected grid point, orientation and loudspeaker. noise seeds white noise
 * by grid index, loudspeaker and orientation, over every loudspeaker position of the embedded
 * setups. levels carries direction and headphone model in gains and adds a decaying room tail.
 * Every callback is a captureless lambda or one holding a copy, so the contents outlive the call
 * that made them.
 */
#include "tests/support/DataSets.h"

#include "engine/setups/SpeakerSetupTexts.h"

#include <cmath>
#include <set>
#include <tuple>

namespace quolt::mirova::test {

namespace impulses {

namespace {
constexpr std::size_t kHrirLength = 32;
constexpr std::size_t kRoomLength = 32;
}  // namespace

int hrirLeftDelay(int azimuth)
{
    // Maps -180..180 to 0..12: -180 gives 0, 0 gives 6 and 180 gives 12, all inside the 32
    // samples.
    return (azimuth + 180) / kGridStep;
}

int hrirRightDelay(int elevation)
{
    // Maps -90..90 to 16..22, which keeps the right ear's impulse after any left-ear position.
    return 16 + (elevation + 90) / kGridStep;
}

int orientationIndex(int key)
{
    // The double modulo folds negative keys. For -30, the result is (-30+360)%360/30 = 11, the
    // same k for which orientationOf gives -30.
    return ((key % 360) + 360) % 360 / kGridStep;
}

DataSetContents contents(const std::vector<int>& rates, const std::vector<int>& pbrirRates)
{
    DataSetContents c;
    c.rates = rates;
    c.pbrirRates = pbrirRates;
    c.hrirResolution = kGridStep;
    c.hrir = [](int, int azimuth, int elevation) {
        return Ears{impulse(kHrirLength, static_cast<std::size_t>(hrirLeftDelay(azimuth))),
                    impulse(kHrirLength, static_cast<std::size_t>(hrirRightDelay(elevation)))};
    };
    c.orientationResolution = kGridStep;
    // The LFE set has id 9 and an elevation of -30.
    c.loudspeakers = {{1, -30, 0, false}, {2, 30, 0, false}, {3, 0, 0, false}, {9, 0, -30, true}};
    c.direct = [](const Loudspeaker&, int k) {
        const auto at = static_cast<std::size_t>(k);
        // The largest k is 11, so the right impulse lands at sample 14, inside 32.
        return Ears{impulse(kRoomLength, at, kRoomImpulseGain),
                    impulse(kRoomLength, at + kRoomImpulseRightOffset, kRoomImpulseGain)};
    };
    // The room part has the same samples as the direct part; only the delay sets them apart.
    c.room = c.direct;
    // This runs from 100 samples at k=0 to 210 at k=11.
    c.roomDelaySamples = [](int k) { return kRoomDelayBase + kRoomDelayStep * k; };
    c.headphones = {{kModel, {1.0f}}};
    return c;
}

std::vector<engine::Speaker> stereoSetup()
{
    return {{false, -30, 0, "L"}, {false, 30, 0, "R"}};
}

std::vector<engine::Speaker> threeOneSetup()
{
    return {{false, -30, 0, "L"}, {false, 30, 0, "R"}, {false, 0, 0, "C"}, {true, 0, 0, "LFE"}};
}

}  // namespace impulses

namespace noise {

namespace {
constexpr std::size_t kIrLength = 48;
}  // namespace

DataSetContents contents(const std::vector<int>& rates)
{
    DataSetContents c;
    c.rates = rates;
    c.pbrirRates = rates;
    c.hrirResolution = 30;
    c.hrir = [](int index, int, int) {
        const auto seed = static_cast<unsigned>(index);
        return Ears{whiteNoise(seed, kIrLength, 0.5f), whiteNoise(seed + 500, kIrLength, 0.5f)};
    };
    c.orientationResolution = 30;
    // The set removes positions that several setups share and orders them by azimuth, elevation
    // and LFE flag, so the ids given from 1 follow that order.
    std::set<std::tuple<int, int, bool>> positions;
    for (const auto& setup : engine::parseSpeakerSetups(std::string(resources::speaker_setups_yml)))
        for (const auto& speaker : setup.speakers)
            positions.insert({speaker.azimuth, speaker.elevation, speaker.isLfe});
    int id = 1;
    for (const auto& [azimuth, elevation, isLfe] : positions)
        c.loudspeakers.push_back({id++, azimuth, elevation, isLfe});
    c.direct = [](const Loudspeaker& loudspeaker, int k) {
        // Each loudspeaker and orientation gets its own seed while k stays below 1000. The right
        // ear's offset of 7 differs from the HRIR's offset of 500.
        const auto seed = static_cast<unsigned>(loudspeaker.id * 1000 + k);
        return Ears{whiteNoise(seed, kIrLength, 0.2f), whiteNoise(seed + 7, kIrLength, 0.2f)};
    };
    c.room = c.direct;
    c.roomDelaySamples = [](int k) { return 20 + k; };
    c.headphones = flatModels({modelA, modelB});
    return c;
}

std::vector<HeadphoneModel> flatModels(const std::vector<std::string>& names)
{
    std::vector<HeadphoneModel> models;
    for (const auto& name : names)
        models.push_back({name, {1.0f / static_cast<float>(models.size() + 1)}});
    return models;
}

}  // namespace noise

namespace levels {

DataSetContents contents()
{
    constexpr float pi = 3.14159265f;
    DataSetContents c;
    c.rates = {44100, rate};
    c.pbrirRates = {rate};
    c.hrirResolution = 30;
    c.hrir = [](int, int azimuth, int) {
        // A positive azimuth raises the right ear's gain: 90 gives 0.1 on the left and 0.9 on the
        // right, -90 the reverse, and 0 gives 0.5 on both.
        const float side = std::sin(static_cast<float>(azimuth) * pi / 180.0f);
        return Ears{impulse(16, 0, 0.5f - 0.4f * side), impulse(16, 0, 0.5f + 0.4f * side)};
    };
    c.orientationResolution = 30;
    c.loudspeakers = {{1, -30, 0}, {2, 30, 0}, {3, 0, 0}, {4, -110, 0}, {5, 110, 0}, {6, 0, -30, true}};
    c.direct = [](const Loudspeaker&, int) { return Ears{impulse(16, 0), impulse(16, 0)}; };
    std::vector<float> room(roomLength);
    for (int k = 0; k < roomLength; ++k)
        room[static_cast<std::size_t>(k)] =
            0.2f * std::exp(-static_cast<float>(k) / 60.0f) * ((k % 7) < 3 ? 1.0f : -1.0f);
    // The vector is captured by copy, so every loudspeaker and orientation gets the same tail
    // after this function returns.
    c.room = [room](const Loudspeaker&, int) { return Ears{room, room}; };
    c.roomDelaySamples = [](int) { return roomDelaySamples; };
    // The filter gains are 0.5, 1 and 1.
    c.headphones = {{"Kaldervine Test", impulse(8, 0, 0.5f)},
                    {"Other Phones", impulse(8, 0)},
                    {"Veltran Test B", impulse(8, 0)}};
    return c;
}

}  // namespace levels

}  // namespace quolt::mirova::test
