#include "tools/veska-data/src/DataSet.h"

#include <gtest/gtest.h>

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

TEST(EmbeddedPositions, CoverEveryLoudspeakerOfTheBuiltInSetupsOnce)
{
    const auto& positions = embeddedSpeakerPositions();
    EXPECT_EQ(positions.size(), 15u);
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j)
            EXPECT_FALSE(positions[i].azimuth == positions[j].azimuth && positions[i].elevation == positions[j].elevation);
}

}  // namespace
}  // namespace quolt::veskadata
