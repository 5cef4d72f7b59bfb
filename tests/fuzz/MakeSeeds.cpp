// Writes the state fuzz target's starting corpus into <dir>/state: blocks saved by
// getStateInformation from the default tree and from a changed one, and the XML text of the
// latter alone (the target wraps a text in a correct header).

#include "StateFixture.h"

#include "core/IOscReceiver.h"
#include "services/StateBlock.h"
#include "services/host/State.h"

#include <filesystem>
#include <fstream>

namespace {

struct FixedPort final : quolt::mirova::core::IOscReceiver {
    bool connect() override { return true; }
    void setPort(unsigned long) override {}
    unsigned long getPort() const override { return 9123; }
};

void save(const std::filesystem::path& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = std::filesystem::path(argc > 1 ? argv[1] : "fuzz-corpus") / "state";
    std::filesystem::create_directories(folder);
    fuzzing::StateFixture fixture;
    FixedPort port;
    juce::MemoryBlock block;
    quolt::mirova::getStateInformation(fixture.tree, port, fixture.models, block);
    save(folder / "default", block.getData(), block.getSize());

    for (const auto& [id, plain] : {std::pair{"master_gain", -6.5f}, {"setup", 2.0f}, {"channel_12_state", 2.0f},
                                    {"yaw", 45.0f}, {"hpc_model", 1.0f}}) {
        auto* parameter = fixture.tree.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }
    block.reset();
    quolt::mirova::getStateInformation(fixture.tree, port, fixture.models, block);
    save(folder / "changed", block.getData(), block.getSize());
    save(folder / "changed-text", static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    return 0;
}
