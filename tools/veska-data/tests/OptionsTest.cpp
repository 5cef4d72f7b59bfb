#include "tools/veska-data/src/DataSet.h"

#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quolt::veskadata
{
namespace
{

TEST(OrientationKeys, AreMultiplesOfTheStepWrittenInMinus179To180)
{
    EXPECT_EQ(orientationKeys(30), (std::vector<int>{0, 30, 60, 90, 120, 150, 180, -150, -120, -90, -60, -30}));
    EXPECT_EQ(orientationKeys(90), (std::vector<int>{0, 90, 180, -90}));
    EXPECT_EQ(orientationKeys(15).size(), 24u);
}

TEST(Rates, ParseCommaSeparatedWholeHertz)
{
    EXPECT_EQ(parseRates("44100,48000,88200,96000"), (std::vector<int>{44100, 48000, 88200, 96000}));
    EXPECT_EQ(parseRates("48000,48000"), (std::vector<int>{48000}));
    for (const char* bad : {"", "48k", "48000,", "44100.5", "1000", "-48000", "48000;96000"})
        EXPECT_THROW(parseRates(bad), DataSetException) << bad;
}

TEST(BuildOptions, InvalidGridsAreRejectedBeforeAnyWork)
{
    BuildOptions options;
    options.outDir = "/nonexistent/never-created";
    options.sofaPath = "/nonexistent.sofa";
    options.hrirResolution = 7;
    EXPECT_THROW(buildDataSet(options), DataSetException);
    options.hrirResolution = 5;
    options.roomResolution = 25;
    EXPECT_THROW(buildDataSet(options), DataSetException);
}

// The data set holds a room for every loudspeaker the plug-in can place: the positions are those of
// the loudspeakers (the LFE aside) of every built-in setup in any of its channel-order variants,
// each once.
TEST(EmbeddedPositions, CoverEveryLoudspeakerOfTheBuiltInSetupsOnce)
{
    using Position = std::pair<int, int>;
    std::set<Position> named;
    for (const auto text : {mirova::resources::speaker_setups_yml, mirova::resources::speaker_setups_logic_yml,
                            mirova::resources::speaker_setups_reaper_yml})
        for (const auto& setup : mirova::engine::parseSpeakerSetups(std::string(text)))
            for (const auto& speaker : setup.speakers)
                if (!speaker.isLfe)
                    named.insert({speaker.azimuth, speaker.elevation});
    std::set<Position> listed;
    for (const auto& p : embeddedSpeakerPositions())
        EXPECT_TRUE(listed.insert({p.azimuth, p.elevation}).second) << p.azimuth << "/" << p.elevation << " twice";
    EXPECT_EQ(listed, named);
}

}  // namespace
}  // namespace quolt::veskadata
