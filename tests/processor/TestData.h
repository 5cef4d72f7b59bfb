#pragma once

#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova::test {

// A small data set written with the project's own writers into a temporary folder: a room part and
// direct part for every loudspeaker position of the embedded setups, an HRIR grid and two headphone
// models, for the given sample rates. Short, noise-like IRs so renderings differ by direction.
class TestData {
public:
    static constexpr const char* modelA = "Model A";
    static constexpr const char* modelB = "Model B";

    explicit TestData(const std::vector<int>& rates);
    ~TestData();

    const std::filesystem::path& directory() const { return dir; }
    std::string pbrirFile(int rate) const;

private:
    std::filesystem::path dir;
};

// Writes the HPC file of dir with one flat filter per model name, in the given order, at the given
// rates. An empty list writes a file without models.
void writeHpcFile(const std::filesystem::path& dir, const std::vector<std::string>& models,
                  const std::vector<int>& rates);

// An engine over the data set in dataDir holding what a freshly prepared processor queues to its
// engine (every channel active, headphone filter on and flat, no ambience, ITD at 100 %, no LFE
// boost, no down-mix, head straight), then the given master gain and yaw.
std::unique_ptr<engine::IEngine> createReferenceEngine(const std::filesystem::path& dataDir, double sampleRate,
                                                       unsigned long blockSize,
                                                       const std::vector<engine::Speaker>& speakers,
                                                       const std::string& hpcModel, float masterGainDb, float yaw);

// A UDP port of this machine that no socket holds at the moment of asking (0 if none is found).
int freeUdpPort();

// The entries of a folder: "/proc/self/task" counts the process's threads, "/proc/self/fd" its open
// files and sockets.
long countEntries(const std::filesystem::path& folder);

// The index of the setup with this name, -1 when none has it.
int setupIndexOf(const std::vector<engine::SpeakerSetup>& setups, const std::string& name);

} // namespace quolt::mirova::test
