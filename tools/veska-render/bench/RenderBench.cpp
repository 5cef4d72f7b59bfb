// Renders a 7.1.4 file (the demo, or generated noise) through the engine at 48 kHz and prints
// the realtime factor: seconds of audio rendered per second of processing, measured in the
// same run against the block period of the audio itself.
//
//   veska-render-bench [--input FILE] [--seconds S] [--block N] [--data DIR]

#include "engine/Engine.h"
#include "engine/params/ParameterSpecSet.h"
#include "tools/veska-render/AudioFile.h"
#include "tools/veska-render/EngineRenderer.h"
#include "tools/veska-render/RenderLoop.h"
#include "vellserial/HpcCatalogue.h"
#include "vellserial/path/Path.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace quolt;
using namespace quolt::mirova;
using namespace quolt::mirova::offline;

namespace {

struct Arguments {
    std::string input;
    double seconds = 20.0;
    unsigned long block = 512;
    std::string dataDir;
};

Arguments parse(int argc, char** argv)
{
    Arguments a;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--input")) a.input = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seconds")) a.seconds = std::stod(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--block")) a.block = std::stoul(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--data")) a.dataDir = argv[i + 1];
        else throw std::invalid_argument(std::string("unknown option ") + argv[i]);
    }
    return a;
}

}  // namespace

int main(int argc, char** argv)
try {
    const Arguments args = parse(argc, argv);
    constexpr int rate = 48000;
    constexpr int channels = 12;

    std::vector<std::vector<float>> audio(channels);
    if (!args.input.empty()) {
        AudioFileReader reader(args.input);
        if (reader.info().channels != channels || reader.info().sampleRate != rate)
            throw std::runtime_error(args.input + " is not a 12-channel 48 kHz file");
        for (auto& c : audio)
            c.resize(static_cast<size_t>(reader.info().frames));
        std::vector<float*> pointers;
        for (auto& c : audio)
            pointers.push_back(c.data());
        reader.read(pointers.data(), reader.info().frames);
    } else {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-0.1f, 0.1f);
        for (auto& c : audio) {
            c.resize(static_cast<size_t>(args.seconds * rate));
            for (auto& x : c)
                x = sample(random);
        }
    }

    const core::Path path = args.dataDir.empty() ? core::Path() : core::Path(args.dataDir);
    const auto setups = loadSpeakerSetups(ChannelOrder::Default);
    const engine::SpeakerSetup& setup714 = setups.back();
    const auto models = vellserial::sortByBrand(engine::getAvailableHpcModels(path));
    const ParameterSpecSet specs(makeSetupDisplayNames(setups), models);

    const auto buildStart = std::chrono::steady_clock::now();
    EngineRenderer renderer(engine::createEngine(rate, args.block, path, setup714.speakers, models.front()), specs);
    const double buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - buildStart).count();
    ParameterChoices choices;
    choices.values["setup"] = static_cast<float>(setups.size() - 1);
    for (const core::Message& message : initialMessages(specs, choices))
        renderer.queue(message);

    RenderLoopConfig config;
    config.sampleRate = rate;
    config.blockSize = args.block;
    config.latencySamples = engine::getLatencySamples(args.block);
    config.engineChannels = channels;
    config.sourceChannels = channels;
    config.tailSeconds = 1.0;
    size_t position = 0;
    const size_t frames = audio.front().size();
    double checksum = 0.0;

    const auto start = std::chrono::steady_clock::now();
    const RenderStats stats = runRenderLoop(
        config, renderer,
        [&](float* const* out, long long wanted) -> long long {
            const size_t n = std::min(frames - position, static_cast<size_t>(wanted));
            for (size_t c = 0; c < channels; ++c)
                std::memcpy(out[c], audio[c].data() + position, n * sizeof(float));
            position += n;
            return static_cast<long long>(n);
        },
        [&](const float* const* stereo, long long n) { checksum += stereo[0][n - 1] + stereo[1][n - 1]; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double audioSeconds = static_cast<double>(stats.outputFrames) / rate;
    const double blockPeriodMs = 1000.0 * static_cast<double>(args.block) / rate;
    const double blocks = static_cast<double>(stats.outputFrames) / static_cast<double>(args.block);
    std::printf("7.1.4 at %d Hz, host block %lu (internal %lu), headphone \"%s\"\n", rate, args.block,
                config.latencySamples, models.front().c_str());
    std::printf("engine build: %.2f s\n", buildSeconds);
    std::printf("rendered %.2f s of audio in %.3f s\n", audioSeconds, seconds);
    std::printf("mean block: %.3f ms of a %.3f ms block period (%.1f%% of real time)\n", 1000.0 * seconds / blocks,
                blockPeriodMs, 100.0 * seconds / audioSeconds);
    std::printf("realtime factor: %.1fx\n", audioSeconds / seconds);
    std::fprintf(stderr, "(checksum %g)\n", checksum);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "veska-render-bench: %s\n", e.what());
    return 1;
}
