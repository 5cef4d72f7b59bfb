// Loads a data set into the engine for every embedded speaker setup at every rate the data set
// offers, and prints each build time as a ratio to the plain reading of the same files (the
// reference, measured in the same run). Also checks that an impulse comes out of every engine.
//
// Usage: veska-data-load-bench [DIR]   (DIR defaults to the data directory)

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "vellserial/path/Path.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
namespace engine = quolt::mirova::engine;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : quolt::mirova::core::Path::defaultDataDirectory();
    const quolt::mirova::core::Path path(dir);
    const auto setups = engine::parseSpeakerSetups(std::string(quolt::mirova::resources::speaker_setups_yml));
    const unsigned long block = 512;
    int failures = 0;
    for (int rate : {44100, 48000, 88200, 96000})
    {
        if (!std::filesystem::exists(path.getPbrirDatFilePath(rate)))
            continue;
        auto start = Clock::now();
        const size_t bytes = readWhole(path.getHrirDatFilePath()) + readWhole(path.getPbrirDatFilePath(rate)) +
                             readWhole(path.getHpcDatFilePath());
        const double reference = secondsSince(start);
        std::printf("%d Hz: reading the files (%.1f MiB): %.3f s\n", rate, bytes / 1048576.0, reference);
        for (const auto& setup : setups)
        {
            try
            {
                start = Clock::now();
                auto e = engine::createEngine(rate, block, path, setup.speakers, "Flat (no correction)");
                const double built = secondsSince(start);
                // An impulse on the first loudspeaker must reach both ears.
                std::vector<std::vector<float>> buffers(setup.speakers.size(), std::vector<float>(block, 0.0f));
                std::vector<float*> channels;
                for (auto& b : buffers)
                    channels.push_back(b.data());
                double energy = 0.0;
                for (int pass = 0; pass < 8; ++pass)
                {
                    for (auto& b : buffers)
                        std::fill(b.begin(), b.end(), 0.0f);
                    if (pass == 0)
                        buffers[0][0] = 1.0f;
                    e->process(channels.data(), block, false);
                    for (size_t i = 0; i < block; ++i)
                        energy += buffers[0][i] * buffers[0][i] + buffers[1][i] * buffers[1][i];
                }
                std::printf("  %-7s engine built in %.3f s (%.2f x reading), impulse energy out %.3f\n",
                            setup.name.c_str(), built, built / reference, energy);
                if (!(energy > 1e-4) || !std::isfinite(energy))
                    ++failures;
            }
            catch (const std::exception& ex)
            {
                std::printf("  %-7s engine build failed: %s\n", setup.name.c_str(), ex.what());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
