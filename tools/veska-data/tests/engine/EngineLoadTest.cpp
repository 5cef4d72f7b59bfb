// A built data set loads in the engine for every embedded speaker setup, and the rendering it
// gives follows the physics: a loudspeaker on the left is louder and earlier in the left ear.
// Its loudness matches the stereo down-mix's, so switching to the down-mix keeps it.

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "pexa/loudness/Loudness.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/Level.h"
#include "tools/veska-data/src/Sofa.h"
#include "vellserial/path/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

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
        temporary = std::make_unique<mirova::test::TemporaryDirectory>("veska-data-engine");
        dir = temporary->path() / "data";
        BuildOptions options;
        options.outDir = dir.string();
        options.sofaPath = defaultSofaPath;
        options.rates = {44100, rate, 96000};
        options.hrirResolution = 15;
        options.roomResolution = 90;
        options.threads = 2;
        levelDb = buildDataSet(options).levelDb;
    }
    static void TearDownTestSuite() { temporary.reset(); }
    static std::unique_ptr<mirova::test::TemporaryDirectory> temporary;
    static fs::path dir;
    static double levelDb;
};

std::unique_ptr<mirova::test::TemporaryDirectory> EngineLoad::temporary;
fs::path EngineLoad::dir;
double EngineLoad::levelDb = 0.0;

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
        const double least = 1e-4 * std::pow(10.0, levelDb / 10.0);
        EXPECT_GT(energy(left, roomStart, left.size()), least) << setup.name;
        EXPECT_GT(energy(right, roomStart, right.size()), least) << setup.name;
    }
}

// The engine's output for one feed per loudspeaker (an empty feed is silent), from the first
// sample on: the engine's latency delays both renderings alike.
std::pair<std::vector<float>, std::vector<float>> renderFeeds(engine::IEngine& e, const std::vector<std::vector<float>>& feeds)
{
    size_t length = 0;
    for (const auto& f : feeds)
        length = std::max(length, f.size());
    std::vector<std::vector<float>> buffers(feeds.size(), std::vector<float>(block));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    std::vector<float> left, right;
    for (size_t start = 0; start + block <= length; start += block)
    {
        for (size_t c = 0; c < feeds.size(); ++c)
        {
            std::fill(buffers[c].begin(), buffers[c].end(), 0.0f);
            if (!feeds[c].empty())
                std::copy_n(feeds[c].begin() + static_cast<std::ptrdiff_t>(start), block, buffers[c].begin());
        }
        e.process(pointers.data(), block, false);
        left.insert(left.end(), buffers[0].begin(), buffers[0].end());
        right.insert(right.end(), buffers[1].begin(), buffers[1].end());
    }
    return {left, right};
}

// Binaural rendering minus down-mix, in K-weighted loudness, for the feeds.
double loudnessDifferenceLu(const mirova::core::Path& path, int r, const std::vector<engine::Speaker>& speakers,
                            const std::vector<std::vector<float>>& feeds)
{
    double lufs[2]{};
    for (bool downMix : {false, true})
    {
        auto e = engine::createEngine(r, block, path, speakers, "Flat (no correction)");
        if (!e)
            return 1e9;
        e->setItuDownMixEnabled(downMix);
        const auto [left, right] = renderFeeds(*e, feeds);
        lufs[downMix] = pexa::integratedLoudness({left, right}, r);
    }
    return lufs[0] - lufs[1];
}

TEST_F(EngineLoad, BypassKeepsTheLoudnessOfOrdinaryProgramme)
{
    // Speech, pink noise and music on the front-left loudspeaker and on every loudspeaker of the
    // 7.1.4 bed (independent programmes, the LFE silent), through the engine both ways: the
    // engine keeps what the build's calibration measured on the same programmes.
    const mirova::core::Path path(dir.string());
    const auto setups = engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml));
    const auto& setup = setups.back();
    ASSERT_EQ(setup.speakers.size(), 12u);
    ASSERT_EQ(setup.speakers[0].azimuth, -30);
    for (Programme programme : programmes)
        for (bool bed : {false, true})
        {
            std::vector<std::vector<float>> feeds(setup.speakers.size());
            size_t loudspeaker = 0;
            for (size_t c = 0; c < (bed ? feeds.size() : 1); ++c)
                if (!setup.speakers[c].isLfe)
                    feeds[c] = programmeFeed(programme, loudspeaker++, rate);
            const double difference = loudnessDifferenceLu(path, rate, setup.speakers, feeds);
            EXPECT_NEAR(difference, 0.0, 1.5) << programmeName(programme) << (bed ? " on the bed" : " front left");
            std::printf("%s, %s: binaural %+.2f LU against the down-mix\n", programmeName(programme),
                        bed ? "7.1.4 bed" : "front left", difference);
        }
}

TEST_F(EngineLoad, FrontLeftPinkNoiseKeepsItsLoudnessAtEveryRate)
{
    const mirova::core::Path path(dir.string());
    const auto setups = engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml));
    const auto& setup = setups.back();
    for (int r : {44100, 96000})
    {
        std::vector<std::vector<float>> feeds(setup.speakers.size());
        feeds[0] = programmeFeed(Programme::PinkNoise, 0, r);
        const double difference = loudnessDifferenceLu(path, r, setup.speakers, feeds);
        EXPECT_NEAR(difference, 0.0, 1.5) << r << " Hz";
        std::printf("%d Hz: pink noise front left %+.2f LU against the down-mix\n", r, difference);
    }
}

}  // namespace
}  // namespace quolt::veskadata
