/*
 * Test helpers for building a reference engine, picking a free UDP port, counting folder entries
 * and finding a speaker setup by name. The engine is set to what a freshly prepared processor
 * applies, with the setters called before startFromHeadRotation and the LFE and down-mix switches
 * after it. The other helpers are independent of one another.
 */
#include "tests/processor/Helpers.h"

#include "engine/Engine.h"
#include "vellserial/path/Path.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quolt::mirova::test {

std::unique_ptr<engine::IEngine> createReferenceEngine(const std::filesystem::path& dataDir, double sampleRate,
                                                       unsigned long blockSize,
                                                       const std::vector<engine::Speaker>& speakers,
                                                       const std::string& hpcModel, float masterGainDb, float yaw)
{
    const core::Path path(dataDir.string());
    auto engine = engine::createEngine(sampleRate, blockSize, path, speakers, hpcModel);
    // Channels 0 to 11 are made active whatever the number of speakers passed in.
    for (unsigned long c = 0; c < 12; ++c) {
        engine->setChannelState(c, engine::ChannelState::Active);
    }
    engine->setHpcFilterOn(true);
    engine->setHpcLowshelfGain(0.0f);
    engine->setHpcHighshelfGain(0.0f);
    engine->setAmbience(0);
    engine->setItdScaleFactor(100);
    engine->setMasterGain(masterGainDb);
    // As an engine handler starts a new engine: from the head rotation, its IRs handed over now.
    engine->startFromHeadRotation(yaw, 0.0f, 0.0f);
    engine->setLfe10DbGainEnabled(false);
    engine->setItuDownMixEnabled(false);
    return engine;
}

int freeUdpPort()
{
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketFd < 0) {
        // A failed socket gives 0, the same value as a failed bind or getsockname.
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    int port = 0;
    // The zero-initialised address leaves sin_port at 0, so bind lets the system choose a free
    // port, and getsockname reads that port back.
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // Once the socket is closed the port is released, so another socket may take it before the
    // caller binds it.
    close(socketFd);
    return port;
}

long countEntries(const std::filesystem::path& folder)
{
    long count = 0;
    // The directory_iterator skips "." and "..", and it throws filesystem_error if the folder
    // cannot be opened.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

int setupIndexOf(const std::vector<engine::SpeakerSetup>& setups, const std::string& name)
{
    for (std::size_t i = 0; i < setups.size(); ++i) {
        if (setups[i].name == name) {
            return static_cast<int>(i);
        }
    }
    // When names repeat, the first match's index is returned.
    return -1;
}

} // namespace quolt::mirova::test
