// A built data set loads in the engine for every embedded speaker setup, and the rendering it
// gives follows the physics: a loudspeaker on the left is louder and earlier in the left ear.

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/Sofa.h"
#include "vellserial/path/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quolt::veskadata
{
namespace
{

namespace fs = std::filesystem;
namespace engine = mirova::engine;

constexpr int rate = 48000;
constexpr unsigned long block = 256;

class EngineLoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("veska-data-engine-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        BuildOptions options;
        options.outDir = dir.string();
        options.sofaPath = defaultSofaPath;
        options.rates = {rate};
        options.hrirResolution = 15;
        options.roomResolution = 90;
        options.threads = 2;
        buildDataSet(options);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static fs::path dir;
};

fs::path EngineLoad::dir;

// Left and right output of an impulse on channel `input`, over `blocks` blocks.
std::pair<std::vector<float>, std::vector<float>> impulseResponse(engine::IEngine& e, size_t channels, size_t input,
                                                                  int blocks)
{
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(block));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    std::vector<float> left, right;
    for (int pass = 0; pass < blocks; ++pass)
    {
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), 0.0f);
        if (pass == 0)
            buffers[input][0] = 1.0f;
        e.process(pointers.data(), block, false);
        left.insert(left.end(), buffers[0].begin(), buffers[0].end());
        right.insert(right.end(), buffers[1].begin(), buffers[1].end());
    }
    return {left, right};
}

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        e += x[i] * x[i];
    return e;
}

TEST_F(EngineLoad, EverySetupLoadsAndRendersTheLeftLoudspeakerOnTheLeft)
{
    const mirova::core::Path path(dir.string());
    const auto setups = engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml));
    ASSERT_EQ(setups.size(), 7u);
    for (const auto& setup : setups)
    {
        std::unique_ptr<engine::IEngine> e;
        ASSERT_NO_THROW(e = engine::createEngine(rate, block, path, setup.speakers, "Flat (no correction)")) << setup.name;
        ASSERT_TRUE(e) << setup.name;
        ASSERT_EQ(setup.speakers[0].azimuth, -30);
        const auto [left, right] = impulseResponse(*e, setup.speakers.size(), 0, 80);
        // Direct sound (first 2 ms after the engine's block delay): louder in the left ear.
        const size_t directEnd = block + static_cast<size_t>(0.002 * rate);
        EXPECT_GT(energy(left, 0, directEnd), 2.0 * energy(right, 0, directEnd)) << setup.name;
        // The room follows: energy well after the direct sound, in both ears.
        const size_t roomStart = block + static_cast<size_t>(0.05 * rate);
        EXPECT_GT(energy(left, roomStart, left.size()), 1e-4) << setup.name;
        EXPECT_GT(energy(right, roomStart, right.size()), 1e-4) << setup.name;
    }
}

}  // namespace
}  // namespace quolt::veskadata
