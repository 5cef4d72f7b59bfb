#include "services/host/State.h"

#include "engine/params/ParameterSpecSet.h"
#include "core/IOscReceiver.h"
#include "services/StateBlock.h"
#include "tests/processor/TreeProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

using namespace quolt::mirova;

namespace {

// The state keeps the tracker's port; nothing here binds it.
struct PortHolder final : quolt::mirova::core::IOscReceiver {
    bool connect() override { return true; }
    void setPort(unsigned long p) override { port = p; }
    unsigned long getPort() const override { return port; }
    unsigned long port = 7001;
};

} // namespace

namespace {

using test::TreeProcessor;

struct Recorder : core::IState::Listener {
    void stateChanged(const std::string& id, float value) override
    {
        std::lock_guard lock(mutex);
        changes.emplace_back(id, value);
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, float>> changes;
};

void setPlain(juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

class StateTest : public testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::string> models{"Model A", "Model B"};
    ParameterSpecSet specs{{"Stereo", "5.1", "7.1.4"}, models};
    TreeProcessor processor{specs};
    juce::AudioProcessorValueTreeState& tree = processor.tree;
    PortHolder receiver;
};

} // namespace

TEST_F(StateTest, ReadsAndReportsPlainValues)
{
    State state(tree, specs);
    Recorder recorder;
    state.addListener("master_gain", &recorder);
    state.addListener("master_gain", &recorder);
    setPlain(tree, "master_gain", -6.0f);
    EXPECT_FLOAT_EQ(state.getValue("master_gain"), -6.0f);
    EXPECT_EQ(state.getValue("pitch"), 0.0f);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first, "master_gain");
    EXPECT_FLOAT_EQ(recorder.changes[0].second, -6.0f);
    state.removeListener("master_gain", &recorder);
    setPlain(tree, "master_gain", -12.0f);
    EXPECT_EQ(recorder.changes.size(), 1u);
}

TEST_F(StateTest, SavedBlockRestoresParametersAndPortInAnotherInstance)
{
    setPlain(tree, "master_gain", -6.5f);
    setPlain(tree, "setup", 2.0f);
    setPlain(tree, "channel_12_state", 2.0f);
    setPlain(tree, "yaw", 45.0f);
    setPlain(tree, "hpc_filter", 0.0f);
    receiver.setPort(9123);
    juce::MemoryBlock block;
    getStateInformation(tree, receiver, models, block);
    juce::MemoryBlock again;
    getStateInformation(tree, receiver, models, again);
    EXPECT_EQ(block, again) << "UserData is not appended twice";

    TreeProcessor other(specs);
    PortHolder otherReceiver;
    setStateInformation(other.tree, otherReceiver, models, block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(otherReceiver.getPort(), 9123u);
    for (const char* id : {"master_gain", "setup", "channel_12_state", "yaw", "hpc_filter", "ambience"}) {
        EXPECT_FLOAT_EQ(other.tree.getRawParameterValue(id)->load(), tree.getRawParameterValue(id)->load()) << id;
    }
}

TEST_F(StateTest, ForeignShortOrGarbageBlocksChangeNothing)
{
    setPlain(tree, "master_gain", -3.0f);
    receiver.setPort(7001);
    juce::MemoryBlock valid;
    getStateInformation(tree, receiver, models, valid);

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back(valid.getData(), 8);
    blocks.emplace_back(valid.getData(), valid.getSize());
    static_cast<char*>(blocks.back().getData())[0] = 'X';
    juce::Random random(42);
    for (int i = 0; i < 200; ++i) {
        juce::MemoryBlock garbage(static_cast<size_t>(1 + random.nextInt(300)));
        random.fillBitsRandomly(garbage.getData(), garbage.getSize());
        if (i % 2 == 0 && garbage.getSize() > 8) {
            garbage.copyFrom("VC2!", 0, 4);
        }
        blocks.push_back(garbage);
    }
    setPlain(tree, "master_gain", -9.0f);
    receiver.setPort(8000);
    for (const auto& block : blocks) {
        setStateInformation(tree, receiver, models, block.getData(), static_cast<int>(block.getSize()));
        ASSERT_FLOAT_EQ(tree.getRawParameterValue("master_gain")->load(), -9.0f);
        ASSERT_EQ(receiver.getPort(), 8000u);
    }
}

TEST_F(StateTest, UserDataAndRootAreRestoredIndependently)
{
    struct Case {
        const char* name;
        const char* xml;
        float gain;
        unsigned long port;
    };
    const Case cases[] = {
        {"foreign root with port", "<OTHER><PARAM id=\"master_gain\" value=\"-20\"/><UserData oscPort=\"9000\"/></OTHER>",
         -1.0f, 9000},
        {"no UserData", "<PARAMETERS><PARAM id=\"master_gain\" value=\"-20\"/></PARAMETERS>", -20.0f, 7001},
        {"UserData without port", "<PARAMETERS><PARAM id=\"master_gain\" value=\"-2\"/><UserData/></PARAMETERS>",
         -2.0f, 0},
        {"port followed by letters", "<parameters><UserData oscPort=\"8000ab\"/></parameters>", 0.0f, 8000},
    };
    for (const auto& c : cases) {
        TreeProcessor fresh(specs);
        setPlain(fresh.tree, "master_gain", -1.0f);
        receiver.setPort(7001);
        juce::MemoryBlock block;
        StateBlock::write(*juce::parseXML(c.xml), block);
        setStateInformation(fresh.tree, receiver, models, block.getData(), static_cast<int>(block.getSize()));
        EXPECT_FLOAT_EQ(fresh.tree.getRawParameterValue("master_gain")->load(), c.gain) << c.name;
        EXPECT_EQ(receiver.getPort(), c.port) << c.name;
    }
}

TEST_F(StateTest, HeadphoneModelTravelsByNameToAnotherCatalogue)
{
    setPlain(tree, "hpc_model", 1.0f);
    juce::MemoryBlock block;
    getStateInformation(tree, receiver, models, block);
    const auto xml = StateBlock::read(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(StateBlock::readHpcModel(*xml), "Model B");

    struct Case {
        std::vector<std::string> models;
        float restored;
    };
    const Case cases[] = {
        {{"Model C", "Model B", "Model A"}, 1.0f}, // found at its new position
        {{"Model B"}, 1.0f},                       // the only model, which the saved position selects
        {{"Model A"}, 0.0f},                       // gone: the default, not the second position
        {{}, 0.0f},
    };
    for (const auto& c : cases) {
        ParameterSpecSet otherSpecs{{"Stereo"}, c.models};
        TreeProcessor other(otherSpecs);
        setPlain(other.tree, "hpc_model", 1.0f - c.restored);
        setStateInformation(other.tree, receiver, c.models, block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(other.tree.getRawParameterValue("hpc_model")->load(), c.restored) << c.models.size() << " models";
    }
}

// Every parameter finite and inside its range, every choice an entry of its list.
void expectUsable(juce::AudioProcessor& processor, const std::string& what)
{
    for (auto* parameter : processor.getParameters()) {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
        const float plain = ranged.convertFrom0to1(ranged.getValue());
        const auto& range = ranged.getNormalisableRange();
        ASSERT_TRUE(std::isfinite(plain) && plain >= range.start && plain <= range.end)
            << what << ": " << ranged.getParameterID() << " = " << plain;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter)) {
            ASSERT_LT(choice->getIndex(), choice->choices.size()) << what << ": " << ranged.getParameterID();
        }
    }
}

TEST_F(StateTest, DamagedStatesRestoreWhatTheyCanAndDefaultTheRest)
{
    setPlain(tree, "master_gain", -6.5f);
    setPlain(tree, "setup", 2.0f);
    setPlain(tree, "hpc_model", 1.0f);
    juce::MemoryBlock saved;
    getStateInformation(tree, receiver, models, saved);
    const std::string text(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9);
    const std::string gain = "id=\"master_gain\" value=\"-6.5\"";
    ASSERT_NE(text.find(gain), std::string::npos);

    // master_gain's value damaged: it takes its default (0 dB), the others come back.
    for (const char* value : {"nan", "inf", "-1e999", "", "-6.5dB", "0x10"}) {
        std::string damaged = text;
        damaged.replace(damaged.find(gain), gain.size(), std::string("id=\"master_gain\" value=\"") + value + "\"");
        juce::MemoryBlock block;
        StateBlock::write(*juce::parseXML(damaged), block);
        TreeProcessor fresh(specs);
        setPlain(fresh.tree, "master_gain", -3.0f);
        setStateInformation(fresh.tree, receiver, models, block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(fresh.tree.getRawParameterValue("master_gain")->load(), 0.0f) << value;
        EXPECT_EQ(fresh.tree.getRawParameterValue("setup")->load(), 2.0f) << value;
        EXPECT_EQ(fresh.tree.getRawParameterValue("hpc_model")->load(), 1.0f) << value;
    }

    // A repeated attribute, which the tree and this file would read differently, counts as damaged;
    // of two parameters with one id the last counts; a child of another tag is no parameter.
    for (const auto& [xml, gain] : {std::pair{"<PARAM id=\"master_gain\" value=\"-6\" value=\"-12\"/>", 0.0f},
                                    {"<PARAM id=\"master_gain\" value=\"-6\"/><PARAM id=\"master_gain\" value=\"-12\"/>", -12.0f},
                                    {"<PCRAM id=\"master_gain\" value=\"-6\" value=\"-12\"/>", 0.0f}}) {
        juce::MemoryBlock block;
        StateBlock::write(*juce::parseXML(juce::String("<PARAMETERS>") + xml + "</PARAMETERS>"), block);
        TreeProcessor fresh(specs);
        setPlain(fresh.tree, "master_gain", -3.0f);
        setStateInformation(fresh.tree, receiver, models, block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(fresh.tree.getRawParameterValue("master_gain")->load(), gain) << xml;
    }

    // Mutated texts in blocks of the right length: characters changed, the text cut, a piece
    // repeated. Whatever survives, every value is usable.
    juce::Random random(7);
    for (int i = 0; i < 300; ++i) {
        std::string mutated = text;
        const auto at = [&] { return static_cast<size_t>(random.nextInt(static_cast<int>(mutated.size()))); };
        switch (i % 3) {
        case 0:
            for (int n = 0; n < 1 + random.nextInt(8); ++n) {
                mutated[at()] = "0123456789.-+eE\"<>/ nanif"[random.nextInt(26)];
            }
            break;
        case 1:
            mutated.resize(at());
            break;
        default: {
            const size_t from = at();
            mutated.insert(from, mutated.substr(from, static_cast<size_t>(random.nextInt(200))));
            break;
        }
        }
        const auto length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(mutated.size() + 1));
        juce::MemoryBlock block("VC2!", 4);
        block.append(&length, 4);
        block.append(mutated.c_str(), mutated.size() + 1);
        TreeProcessor fresh(specs);
        PortHolder port;
        setStateInformation(fresh.tree, port, models, block.getData(), static_cast<int>(block.getSize()));
        expectUsable(fresh, "mutation " + std::to_string(i));
    }
}

// Asserts nothing: a race between the listener list and the notifying threads shows under
// ThreadSanitizer.
TEST_F(StateTest, ListenersComeAndGoWhileOtherThreadsChangeParametersUnderThreadSanitizer)
{
    State state(tree, specs);
    std::atomic<bool> stop{false};
    std::vector<std::thread> automation;
    for (const char* id : {"master_gain", "ambience", "hpc_ls"}) {
        automation.emplace_back([&, id] {
            int i = 0;
            while (!stop.load()) {
                setPlain(tree, id, static_cast<float>(-(i++ % 4)));
            }
        });
    }
    for (int i = 0; i < 500; ++i) {
        auto recorder = std::make_unique<Recorder>();
        state.addListener("ambience", recorder.get());
        state.removeListener("ambience", recorder.get());
    }
    stop.store(true);
    for (auto& t : automation) {
        t.join();
    }
}
