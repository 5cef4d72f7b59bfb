// Saved-state blocks through setStateInformation into the plug-in's parameter tree. An input that
// starts with the block's magic is the block; any other input is the XML text of a block with a
// correct header, so that mutations of the text keep the length right. Whatever the block, every
// parameter ends finite and inside its range, and a block saved afterwards restores the same values.

#include "StateFixture.h"

#include "core/IOscReceiver.h"
#include "services/StateBlock.h"
#include "services/host/State.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace quolt::mirova;

struct PortHolder final : core::IOscReceiver {
    bool connect() override { return true; }
    void setPort(unsigned long p) override { port = p; }
    unsigned long getPort() const override { return port; }
    unsigned long port = 7001;
};

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

std::vector<float> plainValues(juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters()) {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        require(ranged != nullptr, "a ranged parameter");
        const float normalised = ranged->getValue();
        require(std::isfinite(normalised) && normalised >= 0.0f && normalised <= 1.0f, "a normalised value in [0, 1]");
        const float plain = ranged->convertFrom0to1(normalised);
        const auto& range = ranged->getNormalisableRange();
        require(std::isfinite(plain) && plain >= range.start && plain <= range.end, "a plain value in its range");
        values.push_back(plain);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: JUCE's shutdown at exit would free its caches a second time.
    static fuzzing::StateFixture& fixture = *new fuzzing::StateFixture;
    static const juce::ValueTree initial = fixture.tree.copyState();
    fixture.tree.replaceState(initial.createCopy());

    juce::MemoryBlock block;
    if (size >= 4 && std::memcmp(data, "VC2!", 4) == 0) {
        block.append(data, size);
    } else {
        const juce::uint32 length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(size + 1));
        block.append("VC2!", 4);
        block.append(&length, 4);
        block.append(data, size);
        block.append("", 1);
    }
    PortHolder receiver;
    setStateInformation(fixture.tree, receiver, fixture.models, block.getData(), static_cast<int>(block.getSize()));
    const std::vector<float> restored = plainValues(fixture.processor);

    juce::MemoryBlock saved;
    getStateInformation(fixture.tree, receiver, fixture.models, saved);
    fixture.tree.replaceState(initial.createCopy());
    PortHolder other;
    setStateInformation(fixture.tree, other, fixture.models, saved.getData(), static_cast<int>(saved.getSize()));
    require(plainValues(fixture.processor) == restored, "the same values from the block saved after restoring");
    require(other.port == receiver.port, "the same port from the block saved after restoring");
    return 0;
}
