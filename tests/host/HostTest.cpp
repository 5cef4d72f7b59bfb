// Loads the built VST3 bundle through JUCE's VST3 hosting, the path a DAW takes, and checks what a
// host sees: identity, parameters, bus layouts, latency, the audio against the engine rendered
// directly, and the saved state.

#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tests/processor/TestData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

// JUCE's own dispatcher (juce_events, Linux); the test's JUCE has no modal loops to run a timed one.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::PluginDescription* descriptionOut = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, VESKA_VST3_BUNDLE);
    if (descriptions.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << VESKA_VST3_BUNDLE << ", found " << descriptions.size();
        return nullptr;
    }
    if (descriptionOut != nullptr)
        *descriptionOut = *descriptions[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription(*descriptions[0], 48000.0, 512, error);
    EXPECT_TRUE(instance != nullptr) << error;
    return instance;
}

// The plug-in's own parameters, without the bypass parameter the VST3 wrapper adds.
std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            parameters.push_back(parameter);
    return parameters;
}

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

void fillWithNoise(juce::AudioBuffer<float>& buffer)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample(c, s, noise(random));
}

// A plug-in announces a new latency asynchronously (restartComponent); a DAW sees it once its
// message loop has run. Runs that loop until the host sees the expected latency or 2 s have passed.
int latencySeenByHost(juce::AudioPluginInstance& plugin, int expected)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (plugin.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return plugin.getLatencySamples();
}

}

TEST(HostTest, IdentifiesItselfAsVeska)
{
    juce::PluginDescription description;
    auto plugin = loadPlugin(&description);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->getName(), "VESKA");
    EXPECT_EQ(description.name, "VESKA");
    EXPECT_EQ(description.manufacturerName, "Veltran");
    EXPECT_EQ(description.version, "1.5.2");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_EQ(plugin->getBusCount(true), 1);
    EXPECT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), "Output");
    EXPECT_TRUE(plugin->hasEditor());
}

TEST(HostTest, ExposesTwentyTwoParametersInTableOrder)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);

    struct Expected
    {
        juce::String id;
        juce::String name;
        juce::String minimum;       // text at normalised 0
        juce::String maximum;       // text at normalised 1
        juce::String defaultText;
        juce::String label;
    };
    std::vector<Expected> table;
    for (int channel = 1; channel <= 12; ++channel)
        table.push_back({"channel_" + juce::String(channel) + "_state", "Channel " + juce::String(channel) + " State",
                         "Active", "Mute", "Active", ""});
    table.push_back({"setup", "Setup", "Stereo", "7.1.4", "Stereo", ""});
    table.push_back({"hpc_model", "HPC Model", "HPC File Missing", "HPC File Missing", "HPC File Missing", ""});
    table.push_back({"hpc_filter", "HPC Filter On/Off", "Off", "On", "On", ""});
    table.push_back({"hpc_ls", "HPC LS", "-4.00", "4.00", "0.00", "dB"});
    table.push_back({"hpc_hs", "HPC HS", "-4.00", "4.00", "0.00", "dB"});
    table.push_back({"ambience", "Ambience", "-100", "100", "0", ""});
    table.push_back({"master_gain", "Master Gain", "-96.00", "12.00", "0.00", "dB"});
    table.push_back({"yaw", "Yaw", "-180", "180", "0", "degree"});
    table.push_back({"lfe_level", "+10dB LFE Level", "Off", "On", "Off", ""});
    table.push_back({"bypass_downmix", "Bypass/Downmix", "Off", "On", "Off", ""});

    const auto parameters = ownParameters(*plugin);
    ASSERT_EQ(parameters.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& expected = table[i];
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        SCOPED_TRACE(expected.id.toStdString());
        // A JUCE VST3 plug-in's parameter id is the hash of its text id.
        const auto vst3Id = static_cast<juce::uint32>(expected.id.hashCode()) & 0x7fffffffu;
        EXPECT_EQ(parameter->getParameterID(), juce::String(vst3Id));
        EXPECT_EQ(parameter->getName(100), expected.name);
        EXPECT_EQ(parameter->getText(0.0f, 100), expected.minimum);
        EXPECT_EQ(parameter->getText(1.0f, 100), expected.maximum);
        EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 100), expected.defaultText);
        EXPECT_EQ(parameter->getLabel(), expected.label);
    }
    EXPECT_EQ(parameters[0]->getNumSteps(), 3);
}

TEST(HostTest, AcceptsLayoutsThatMatchASetup)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in;
        Set out;
        bool supported;
    };
    const std::vector<Case> cases{
        {Set::stereo(), Set::stereo(), true},
        {Set::create5point1(), Set::stereo(), true},
        {Set::create5point1(), Set::create5point1(), true},
        {Set::create7point1point4(), Set::stereo(), true},
        {Set::create7point1(), Set::stereo(), true},
        {Set::create7point0point4(), Set::stereo(), true},
        {Set::create7point1point2(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::mono(), Set::mono(), false},
        {Set::createLCR(), Set::stereo(), false},
        {Set::create5point0(), Set::stereo(), false},
        {Set::create5point1(), Set::quadraphonic(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        const auto layout = layoutOf(c.in, c.out);
        EXPECT_EQ(plugin->setBusesLayout(layout), c.supported);
        if (c.supported)
        {
            EXPECT_EQ(plugin->getTotalNumInputChannels(), c.in.size());
            EXPECT_EQ(plugin->getTotalNumOutputChannels(), c.out.size());
        }
    }
}

TEST(HostTest, ReportsTheBlockSizeRoundedUpToAPowerOfTwoAsLatency)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    struct Case
    {
        int blockSize;
        int latency;
    };
    for (const auto& c : {Case{480, 512}, Case{512, 512}, Case{100, 128}, Case{1024, 1024}, Case{480, 512}})
    {
        plugin->prepareToPlay(48000.0, c.blockSize);
        EXPECT_EQ(latencySeenByHost(*plugin, c.latency), c.latency) << c.blockSize;
        plugin->releaseResources();
    }
}

TEST(HostTest, OutputsSilenceWithoutAnEngineAndPassesThroughWhenBypassed)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    for (const auto& in : {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1()})
    {
        SCOPED_TRACE(in.getDescription().toStdString());
        ASSERT_TRUE(plugin->setBusesLayout(layoutOf(in, in)));
        constexpr int blockSize = 480;
        plugin->prepareToPlay(48000.0, blockSize);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer(in.size(), blockSize);
        for (int block = 0; block < 4; ++block)
        {
            fillWithNoise(buffer);
            plugin->processBlock(buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                EXPECT_EQ(buffer.getMagnitude(c, 0, blockSize), 0.0f) << "channel " << c;
        }

        // With the host's bypass on, the buffer comes back as it went in.
        auto* bypass = plugin->getBypassParameter();
        ASSERT_NE(bypass, nullptr);
        bypass->setValueNotifyingHost(1.0f);
        fillWithNoise(buffer);
        juce::AudioBuffer<float> input(buffer);
        plugin->processBlock(buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_EQ(buffer.getSample(c, s), input.getSample(c, s)) << "channel " << c << " sample " << s;
        bypass->setValueNotifyingHost(0.0f);
        plugin->releaseResources();
    }
}

namespace
{

juce::AudioProcessorParameter* hostedParameter(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // A JUCE VST3 plug-in's parameter id is the hash of its text id.
    const juce::String vst3Id(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == vst3Id)
                return parameter;
    ADD_FAILURE() << "no parameter " << id;
    return nullptr;
}

// The component state inside JUCE's hosted VST3 state (base64 in a "VST3PluginState" document).
juce::MemoryBlock componentState(const juce::MemoryBlock& hosted)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hosted.getData(), static_cast<int>(hosted.getSize())))
        if (const auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

juce::MemoryBlock hostedState(const juce::MemoryBlock& component)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock hosted;
    juce::AudioProcessor::copyXmlToBinary(state, hosted);
    return hosted;
}

// The processor's own block: JUCE's VST3 wrapper appends its private data after it, ended by a
// 64-bit size and the text "JUCEPrivateData" (and preceded by a 64-bit zero).
juce::MemoryBlock processorBlock(const juce::MemoryBlock& component)
{
    const juce::String marker("JUCEPrivateData");
    const auto markerSize = static_cast<size_t>(marker.length());
    const auto* bytes = static_cast<const char*>(component.getData());
    auto size = component.getSize();
    if (size >= markerSize + 16 && juce::String::fromUTF8(bytes + size - markerSize, static_cast<int>(markerSize)) == marker)
    {
        const auto privateSize = static_cast<size_t>(juce::ByteOrder::littleEndianInt64(bytes + size - markerSize - 8));
        size -= markerSize + 8 + privateSize + 8;
    }
    return juce::MemoryBlock(bytes, size);
}

juce::MemoryBlock makeBlock(const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356); // "VC2!"
    out.writeInt(static_cast<int>(xmlText.getNumBytesAsUTF8()));
    out.write(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// The saved state seen through the host, as the processor's XML (null if the block is malformed).
std::unique_ptr<juce::XmlElement> savedXml(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hosted;
    plugin.getStateInformation(hosted);
    const auto block = processorBlock(componentState(hosted));
    if (block.getSize() <= 9)
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                                 static_cast<int>(block.getSize()) - 9));
}

// A data set of our own writers for the tests that render: the plug-in reads the data folder each
// time an instance is made, so the folder is switched for these tests only.
class HostWithDataTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { data = std::make_unique<quolt::mirova::test::TestData>(std::vector<int>{48000}); }
    static void TearDownTestSuite() { data.reset(); }

    void SetUp() override
    {
        previous = std::getenv("VESKA_DATA_DIR");
        setenv("VESKA_DATA_DIR", data->directory().c_str(), 1);
    }
    void TearDown() override { setenv("VESKA_DATA_DIR", previous.c_str(), 1); }

    static std::unique_ptr<quolt::mirova::test::TestData> data;
    std::string previous;
};

std::unique_ptr<quolt::mirova::test::TestData> HostWithDataTest::data;

}

TEST_F(HostWithDataTest, RendersWhatTheEngineRendersDirectly)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->setBusesLayout(layoutOf(juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::stereo())));
    auto* setup = hostedParameter(*plugin, "setup");
    auto* gain = hostedParameter(*plugin, "master_gain");
    auto* model = hostedParameter(*plugin, "hpc_model");
    ASSERT_TRUE(setup && gain && model);
    setup->setValueNotifyingHost(setup->getValueForText("7.1.4"));
    gain->setValueNotifyingHost(gain->getValueForText("-6"));
    ASSERT_EQ(setup->getCurrentValueAsText(), "7.1.4");
    ASSERT_EQ(gain->getCurrentValueAsText(), "-6.00");
    constexpr int blockSize = 512;
    plugin->prepareToPlay(48000.0, blockSize);
    EXPECT_EQ(latencySeenByHost(*plugin, blockSize), blockSize);

    const auto setups = quolt::mirova::engine::parseSpeakerSetups(std::string(quolt::mirova::resources::speaker_setups_yml));
    const auto sevenOneFour = std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.name == "7_1_4"; });
    ASSERT_NE(sevenOneFour, setups.end());
    // The engine's latency is the same block, so its output lines up sample for sample.
    auto engine = quolt::mirova::test::createReferenceEngine(data->directory(), 48000.0, blockSize, sevenOneFour->speakers,
                                                             model->getCurrentValueAsText().toStdString(), -6.0f, 0.0f);

    juce::MidiBuffer midi;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    float maxDifference = 0.0f;
    float maxOutput = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer(12, blockSize);
        for (int c = 0; c < 12; ++c)
            for (int s = 0; s < blockSize; ++s)
                buffer.setSample(c, s, noise(random));
        juce::AudioBuffer<float> expected(buffer);
        plugin->processBlock(buffer, midi);
        engine->process(const_cast<float**>(expected.getArrayOfWritePointers()), blockSize, false);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < blockSize; ++s)
            {
                maxDifference = std::max(maxDifference, std::abs(buffer.getSample(c, s) - expected.getSample(c, s)));
                maxOutput = std::max(maxOutput, std::abs(buffer.getSample(c, s)));
            }
    }
    plugin->releaseResources();
    EXPECT_GT(maxOutput, 0.01f);
    EXPECT_LE(maxDifference, 1e-6f);
}

TEST_F(HostWithDataTest, SavedStateComesBackInAFreshInstance)
{
    auto original = loadPlugin();
    ASSERT_TRUE(original);
    const std::vector<std::pair<juce::String, juce::String>> settings{
        {"master_gain", "-12.5"}, {"channel_4_state", "Solo"}, {"hpc_model", "Model A"}, {"yaw", "-45"},
        {"bypass_downmix", "On"}, {"setup", "5.1"}, {"ambience", "30"}};
    for (const auto& [id, text] : settings)
    {
        auto* parameter = hostedParameter(*original, id);
        ASSERT_NE(parameter, nullptr);
        parameter->setValueNotifyingHost(parameter->getValueForText(text));
    }

    juce::MemoryBlock hosted;
    original->getStateInformation(hosted);
    const auto block = processorBlock(componentState(hosted));
    ASSERT_GT(block.getSize(), 9u);
    const auto* bytes = static_cast<const char*>(block.getData());
    EXPECT_EQ(std::string(bytes, 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const std::string xmlText(bytes + 8, block.getSize() - 9);
    EXPECT_EQ(xmlText.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(xmlText.find('\0'), std::string::npos);
    auto xml = juce::parseXML(juce::String::fromUTF8(xmlText.data(), static_cast<int>(xmlText.size())));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    auto* userData = xml->getChildByName("UserData");
    ASSERT_NE(userData, nullptr);
    ASSERT_TRUE(userData->hasAttribute("oscPort"));

    // A port of our choosing travels with the parameters into a fresh instance.
    userData->setAttribute("oscPort", 9555);
    const auto withPort = hostedState(makeBlock(xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())));
    auto fresh = loadPlugin();
    ASSERT_TRUE(fresh);
    fresh->setStateInformation(withPort.getData(), static_cast<int>(withPort.getSize()));
    for (const auto& [id, text] : settings)
    {
        auto* restored = hostedParameter(*fresh, id);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->getValue(), hostedParameter(*original, id)->getValue()) << id;
        EXPECT_EQ(restored->getCurrentValueAsText(), hostedParameter(*original, id)->getCurrentValueAsText()) << id;
    }
    auto freshXml = savedXml(*fresh);
    ASSERT_NE(freshXml, nullptr);
    ASSERT_NE(freshXml->getChildByName("UserData"), nullptr);
    EXPECT_EQ(freshXml->getChildByName("UserData")->getStringAttribute("oscPort"), "9555");

    // Blocks that are not states change nothing.
    auto* gain = hostedParameter(*fresh, "master_gain");
    gain->setValueNotifyingHost(gain->getValueForText("-1"));
    const juce::MemoryBlock full = processorBlock(componentState(hosted));
    const char garbage[] = "VC2!\x10\x00\x00\x00not xml at all!!";
    const std::vector<juce::MemoryBlock> notStates{
        juce::MemoryBlock(full.getData(), 8),                     // short
        juce::MemoryBlock("ABCDEFGHIJKLMNOP", 16),                // foreign
        juce::MemoryBlock(garbage, sizeof(garbage)),              // garbage after the header
        makeBlock("<PARAMETERS><UserData oscPort=\"1\"/>"),       // XML cut short
    };
    for (const auto& notState : notStates)
    {
        const auto wrapped = hostedState(notState);
        fresh->setStateInformation(wrapped.getData(), static_cast<int>(wrapped.getSize()));
        EXPECT_EQ(gain->getCurrentValueAsText(), "-1.00");
        auto after = savedXml(*fresh);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->getChildByName("UserData")->getStringAttribute("oscPort"), "9555");
    }
}

int main(int argc, char** argv)
{
    // The plug-in must see no data set and must not touch the user's preferences, whatever this
    // machine has installed: point both at an empty folder of our own.
    const auto sandbox = juce::File::createTempFile("veska-host-test");
    sandbox.createDirectory();
    const auto dataDir = sandbox.getChildFile("data");
    dataDir.createDirectory();
    setenv("VESKA_DATA_DIR", dataDir.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", sandbox.getChildFile("config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    sandbox.deleteRecursively();
    return result;
}
