// A built data set loads in the engine for every embedded speaker setup, and the rendering it
// gives follows the physics: a loudspeaker on the left is louder and earlier in the left ear.
// Its level matches the stereo down-mix, so switching to the down-mix keeps the loudness.

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/Sofa.h"
#include "vellserial/path/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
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
        options.rates = {44100, rate, 96000};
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
        const double least = 1e-4 * std::pow(10.0, dataSetLevelDb / 10.0);
        EXPECT_GT(energy(left, roomStart, left.size()), least) << setup.name;
        EXPECT_GT(energy(right, roomStart, right.size()), least) << setup.name;
    }
}

// Pink noise (Kellet's filter over seeded white noise), so every run renders the same signal.
std::vector<float> pinkNoise(size_t count)
{
    std::mt19937 random(1234);
    std::normal_distribution<double> white(0.0, 0.1);
    double b[7]{};
    std::vector<float> out(count);
    for (auto& x : out)
    {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        x = static_cast<float>(b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362);
        b[6] = w * 0.115926;
    }
    return out;
}

// Mean power of the two outputs for `signal` on channel `input`, after the first `settle` samples
// (engine latency, room build-up, the down-mix cross-fade).
double meanOutputPower(engine::IEngine& e, size_t channels, size_t input, const std::vector<float>& signal,
                       size_t settle)
{
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(block));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    double sum = 0.0;
    size_t counted = 0;
    for (size_t start = 0; start + block <= signal.size(); start += block)
    {
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), 0.0f);
        std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(start), block, buffers[input].begin());
        e.process(pointers.data(), block, false);
        if (start < settle)
            continue;
        for (size_t i = 0; i < block; ++i)
            sum += 0.5 * (double(buffers[0][i]) * buffers[0][i] + double(buffers[1][i]) * buffers[1][i]);
        counted += block;
    }
    return sum / static_cast<double>(counted);
}

TEST_F(EngineLoad, FrontLeftLoudspeakerIsAsLoudAsInTheDownMixAtEveryRate)
{
    const mirova::core::Path path(dir.string());
    const auto setups = engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml));
    const auto& setup = setups.back();
    ASSERT_EQ(setup.speakers.size(), 12u);
    ASSERT_EQ(setup.speakers[0].azimuth, -30);
    for (int r : {44100, rate, 96000})
    {
        const auto noise = pinkNoise(static_cast<size_t>(3 * r));
        const auto settle = static_cast<size_t>(r / 2);
        double power[2]{};
        for (bool downMix : {false, true})
        {
            auto e = engine::createEngine(r, block, path, setup.speakers, "Flat (no correction)");
            ASSERT_TRUE(e) << r;
            e->setItuDownMixEnabled(downMix);
            power[downMix] = meanOutputPower(*e, setup.speakers.size(), 0, noise, settle);
        }
        ASSERT_GT(power[1], 0.0) << r;
        const double differenceDb = 10.0 * std::log10(power[0] / power[1]);
        EXPECT_NEAR(differenceDb, 0.0, 1.5) << r << " Hz";
        std::printf("%d Hz: binaural %+.2f dB against the down-mix\n", r, differenceDb);
    }
}

}  // namespace
}  // namespace quolt::veskadata
