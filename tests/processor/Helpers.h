#pragma once

// What the tests that drive the processor as a host does (the processor, editor and host tests)
// share besides the data set (tests/support/DataSets.h).

#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova::test {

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
