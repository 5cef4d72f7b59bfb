// Loads the built VST3 bundle through JUCE's VST3 hosting, the path a DAW takes, and checks what a
// host sees: identity, parameters (over catalogues of any size), bus layouts, latency, the audio
// against the engine rendered directly, and the saved state. The LV2 bundle is rendered the same
// way through JUCE's LV2 hosting.

#include "engine/params/ParameterSpecSet.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tests/host/HostSupport.h"
#include "tests/processor/Helpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DataSets.h"
#include "tests/support/TemporaryDirectory.h"
#include "vellserial/HpcCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using quolt::mirova::test::componentState;
using quolt::mirova::test::hostedParameter;
using quolt::mirova::test::hostedState;
using quolt::mirova::test::layoutOf;
using quolt::mirova::test::loadPlugin;
using quolt::mirova::test::makeBlock;
using quolt::mirova::test::ownParameters;
using quolt::mirova::test::processorBlock;
using quolt::mirova::test::residentMiB;
using quolt::mirova::test::savedXml;
using quolt::mirova::test::ScopedDataFolder;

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
    EXPECT_EQ(description.version, VESKA_VERSION);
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
    // Hosts that never negotiate get every channel of the widest setup.
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 12);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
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

// Up to the "Latency" preference (512 by default); larger host blocks are split.
TEST(HostTest, ReportsTheBlockSizeRoundedUpToAPowerOfTwoAsLatency)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    struct Case
    {
        int blockSize;
        int latency;
    };
    for (const auto& c : {Case{480, 512}, Case{512, 512}, Case{100, 128}, Case{1024, 512}, Case{8192, 512}, Case{480, 512}})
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

// A data set of our own writers for the tests that render.
class HostWithDataTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { data = std::make_unique<quolt::mirova::test::DataSet>(quolt::mirova::test::noise::contents({48000})); }
    static void TearDownTestSuite() { data.reset(); }

    void SetUp() override { folder = std::make_unique<ScopedDataFolder>(data->directory()); }
    void TearDown() override { folder.reset(); }

    static std::unique_ptr<quolt::mirova::test::DataSet> data;
    std::unique_ptr<ScopedDataFolder> folder;
};

std::unique_ptr<quolt::mirova::test::DataSet> HostWithDataTest::data;

// Feeds the prepared plug-in and the engine the same 12 channels of noise, block by block, and
// expects the same binaural output (channels 0 and 1) from both.
void expectSameRendering(juce::AudioPluginInstance& plugin, quolt::mirova::engine::IEngine& engine, int blockSize)
{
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
        plugin.processBlock(buffer, midi);
        engine.process(const_cast<float**>(expected.getArrayOfWritePointers()), static_cast<unsigned long>(blockSize),
                       false);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < blockSize; ++s)
            {
                maxDifference = std::max(maxDifference, std::abs(buffer.getSample(c, s) - expected.getSample(c, s)));
                maxOutput = std::max(maxOutput, std::abs(buffer.getSample(c, s)));
            }
    }
    EXPECT_GT(maxOutput, 0.01f);
    EXPECT_LE(maxDifference, 1e-6f);
}

}

// The whole process path of a hosted VST3, JUCE's wrapper included, allocates nothing: this program
// exports its counting allocation functions, so the plug-in's allocations are counted too.
TEST_F(HostWithDataTest, Vst3ProcessAllocatesNothing)
{
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    for (const auto& in : {juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::stereo()})
    {
        SCOPED_TRACE(in.getDescription().toStdString());
        ASSERT_TRUE(plugin->setBusesLayout(layoutOf(in, juce::AudioChannelSet::stereo())));
        plugin->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(in.size(), 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
            plugin->processBlock(buffer, midi);
        std::size_t allocations = 0;
        {
            quolt::mirova::test::CountAllocations counter;
            for (int block = 0; block < 16; ++block)
                plugin->processBlock(buffer, midi);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u);
        plugin->releaseResources();
    }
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

    expectSameRendering(*plugin, *engine, blockSize);
    plugin->releaseResources();
}

// A session reopened with the editor closed tracks at once: the tracker's port is bound when the
// state is restored, and the plug-in's own message loop decodes what arrives.
TEST_F(HostWithDataTest, FollowsAnAdmOscTrackerWithTheEditorNeverOpened)
{
    if (std::system("command -v oscsend > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->setBusesLayout(layoutOf(juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::stereo())));
    auto* setup = hostedParameter(*plugin, "setup");
    auto* model = hostedParameter(*plugin, "hpc_model");
    ASSERT_TRUE(setup && model);
    setup->setValueNotifyingHost(setup->getValueForText("7.1.4"));

    const int port = quolt::mirova::test::freeUdpPort();
    auto xml = savedXml(*plugin);
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->getChildByName("UserData"), nullptr);
    xml->getChildByName("UserData")->setAttribute("oscPort", port);
    const auto state = hostedState(makeBlock(xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())));
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    // ADM-OSC's yaw turns to the left: -30 there is 30 to the right in VESKA's convention.
    const auto send = "oscsend localhost " + std::to_string(port) + " /adm/lis/ypr fff -30 0 0";
    ASSERT_EQ(std::system(send.c_str()), 0);
    juce::Thread::sleep(300);
    ASSERT_EQ(std::system(send.c_str()), 0);
    juce::Thread::sleep(300);

    // A prepared engine starts from the tracked pose, so it renders what the engine turned by 30
    // degrees renders (well within the tracker's five-second time-out).
    constexpr int blockSize = 512;
    plugin->prepareToPlay(48000.0, blockSize);
    const auto setups = quolt::mirova::engine::parseSpeakerSetups(std::string(quolt::mirova::resources::speaker_setups_yml));
    const auto sevenOneFour = std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.name == "7_1_4"; });
    ASSERT_NE(sevenOneFour, setups.end());
    auto turned = quolt::mirova::test::createReferenceEngine(data->directory(), 48000.0, blockSize, sevenOneFour->speakers,
                                                             model->getCurrentValueAsText().toStdString(), 0.0f, 30.0f);
    expectSameRendering(*plugin, *turned, blockSize);
    plugin->releaseResources();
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

namespace
{

// A data folder whose HPC file holds the given models (no file at all when there is no list).
class Catalogue
{
public:
    Catalogue(std::string label_, std::optional<std::vector<std::string>> models_)
        : label(std::move(label_)), models(std::move(models_))
    {
        if (models)
            quolt::mirova::test::writeHpcFile(quolt::mirova::core::Path(path().string()),
                                              quolt::mirova::test::noise::flatModels(*models), {48000});
    }
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    std::filesystem::path path() const { return folder.path(); }
    // The choices of "hpc_model" the plug-in makes of this folder.
    std::vector<std::string> choices() const
    {
        if (!models)
            return {quolt::vellserial::hpcFileMissingModel};
        return quolt::vellserial::sortByBrand(*models);
    }

    std::string label;
    std::optional<std::vector<std::string>> models;

private:
    quolt::mirova::test::TemporaryDirectory folder{"veska-catalogue"};
};

// 0, 1 and 3 models, and no HPC file (which the plug-in shows as one entry).
std::vector<std::unique_ptr<Catalogue>> makeCatalogues()
{
    std::vector<std::unique_ptr<Catalogue>> catalogues;
    catalogues.push_back(std::make_unique<Catalogue>("no HPC file", std::nullopt));
    catalogues.push_back(std::make_unique<Catalogue>("no models", std::vector<std::string>{}));
    catalogues.push_back(std::make_unique<Catalogue>("one model", std::vector<std::string>{"Model A"}));
    catalogues.push_back(
        std::make_unique<Catalogue>("three models", std::vector<std::string>{"Model A", "Model B", "Model C"}));
    return catalogues;
}

std::unique_ptr<juce::AudioPluginInstance> loadPluginWith(const Catalogue& catalogue)
{
    const ScopedDataFolder folder(catalogue.path());
    return loadPlugin();
}

// A host restores what it stored: the hosted state of one instance given to another.
void restoreInto(juce::AudioPluginInstance& from, juce::AudioPluginInstance& to)
{
    juce::MemoryBlock hosted;
    from.getStateInformation(hosted);
    to.setStateInformation(hosted.getData(), static_cast<int>(hosted.getSize()));
}

// Float and integer parameters, which JUCE shows hosts without steps.
bool isContinuous(const juce::String& id)
{
    return id == "hpc_ls" || id == "hpc_hs" || id == "master_gain" || id == "ambience" || id == "yaw";
}

std::vector<juce::String> ownParameterIds()
{
    std::vector<juce::String> ids;
    for (int channel = 1; channel <= 12; ++channel)
        ids.push_back("channel_" + juce::String(channel) + "_state");
    for (const char* id : {"setup", "hpc_model", "hpc_filter", "hpc_ls", "hpc_hs", "ambience", "master_gain", "yaw",
                           "lfe_level", "bypass_downmix"})
        ids.push_back(id);
    return ids;
}

}

TEST(HostCatalogueTest, EveryParameterIsFiniteInRangeAndSurvivesTheSavedStateWhateverTheCatalogue)
{
    const auto catalogues = makeCatalogues();
    for (const auto& catalogue : catalogues)
    {
        SCOPED_TRACE(catalogue->label);
        auto plugin = loadPluginWith(*catalogue);
        ASSERT_TRUE(plugin);
        const auto ids = ownParameterIds();
        ASSERT_EQ(ownParameters(*plugin).size(), ids.size());
        for (const auto& id : ids)
        {
            SCOPED_TRACE(id.toStdString());
            auto* parameter = hostedParameter(*plugin, id);
            ASSERT_NE(parameter, nullptr);
            for (const float value : {parameter->getValue(), parameter->getDefaultValue()})
            {
                EXPECT_TRUE(std::isfinite(value));
                EXPECT_GE(value, 0.0f);
                EXPECT_LE(value, 1.0f);
            }
            const int steps = parameter->getNumSteps();
            if (isContinuous(id))
                EXPECT_EQ(steps, juce::AudioProcessor::getDefaultNumParameterSteps());
            else
                EXPECT_TRUE(steps >= 2 && steps < juce::AudioProcessor::getDefaultNumParameterSteps()) << steps;
        }

        // Every position of "HPC Model" shows a model of the catalogue.
        const auto choices = catalogue->choices();
        auto* model = hostedParameter(*plugin, "hpc_model");
        EXPECT_EQ(model->getNumSteps(), static_cast<int>(quolt::mirova::hostChoiceCount(choices.size())));
        for (const float position : {0.0f, 1.0f})
        {
            const auto text = model->getText(position, 100).toStdString();
            EXPECT_TRUE(choices.empty() ? text.empty() : std::find(choices.begin(), choices.end(), text) != choices.end())
                << text;
        }

        // Every parameter away from its default (the last model, the far end of each range), saved and
        // given to a fresh instance over the same catalogue, comes back as it was.
        for (auto* parameter : ownParameters(*plugin))
            parameter->setValueNotifyingHost(parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        auto fresh = loadPluginWith(*catalogue);
        ASSERT_TRUE(fresh);
        restoreInto(*plugin, *fresh);
        for (const auto& id : ids)
            EXPECT_EQ(hostedParameter(*fresh, id)->getValue(), hostedParameter(*plugin, id)->getValue()) << id;
    }
}

TEST(HostCatalogueTest, StateFromAnotherCatalogueSelectsAModelOfThisOne)
{
    const auto catalogues = makeCatalogues();
    const auto& one = *catalogues[2];
    const auto& three = *catalogues[3];
    auto fromThree = loadPluginWith(three);
    auto fromOne = loadPluginWith(one);
    ASSERT_TRUE(fromThree && fromOne);
    auto* model = hostedParameter(*fromThree, "hpc_model");
    model->setValueNotifyingHost(model->getValueForText("Model A"));
    ASSERT_EQ(model->getCurrentValueAsText(), "Model A");
    hostedParameter(*fromOne, "hpc_model")->setValueNotifyingHost(1.0f);

    struct Case
    {
        juce::AudioPluginInstance* from;
        const Catalogue* to;
        juce::String selected;
    };
    const Case cases[] = {
        {fromThree.get(), &one, "Model A"},               // found by name, though its position was 2
        {fromThree.get(), catalogues[1].get(), ""},       // no models
        {fromThree.get(), catalogues[0].get(), "HPC File Missing"},
        {fromOne.get(), &three, "Model A"},               // position 1 of a one-model list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.to->label);
        auto restored = loadPluginWith(*c.to);
        ASSERT_TRUE(restored);
        restoreInto(*c.from, *restored);
        auto* restoredModel = hostedParameter(*restored, "hpc_model");
        EXPECT_TRUE(std::isfinite(restoredModel->getValue()));
        EXPECT_EQ(restoredModel->getCurrentValueAsText(), c.selected);
    }
}

namespace
{

// The LV2 bundle where LV2 hosts look for it: $HOME/.lv2 (HOME is this program's own sandbox).
void installLv2Bundle()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".lv2");
    folder.createDirectory();
    ASSERT_TRUE(juce::File(VESKA_LV2_BUNDLE).copyDirectoryTo(folder.getChildFile("VESKA.lv2")));
}

// JUCE's LV2 wrapper keeps the processor's block in the host's state as the string property
// "<URI>:StateString", in JUCE's base-64 form. Returns the host's state with that block's XML
// changed by edit.
juce::String withEditedLv2Block(const juce::String& hostState, const std::function<void(juce::XmlElement&)>& edit)
{
    const int key = hostState.indexOf("StateString>");
    const int open = key < 0 ? -1 : hostState.indexOf(key, "\"");
    const int close = open < 0 ? -1 : hostState.indexOf(open + 1, "\"");
    juce::MemoryBlock block;
    if (close < 0 || !block.fromBase64Encoding(hostState.substring(open + 1, close)) || block.getSize() <= 9)
    {
        ADD_FAILURE() << "no processor block in the LV2 state:\n" << hostState;
        return hostState;
    }
    auto xml = juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                                     static_cast<int>(block.getSize()) - 9));
    if (xml == nullptr)
    {
        ADD_FAILURE() << "the LV2 state's block holds no XML";
        return hostState;
    }
    edit(*xml);
    const auto edited = makeBlock(xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    return hostState.substring(0, open + 1) + edited.toBase64Encoding() + hostState.substring(close);
}

}

// The LV2 has fixed ports: 12 inputs, of which the selected setup reads the first, and 2 outputs.
TEST_F(HostWithDataTest, Lv2RendersSevenOneFourAsTheEngineDoesDirectly)
{
    ASSERT_NO_FATAL_FAILURE(installLv2Bundle());
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, VESKA_LV2_URI);
    ASSERT_EQ(descriptions.size(), 1) << "VESKA not found in " << juce::File("~/.lv2").getFullPathName();
    constexpr int blockSize = 512;
    juce::String error;
    auto plugin = format.createInstanceFromDescription(*descriptions[0], 48000.0, blockSize, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 12);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);

    const auto setups = quolt::mirova::engine::parseSpeakerSetups(std::string(quolt::mirova::resources::speaker_setups_yml));
    const auto names = quolt::mirova::makeSetupDisplayNames(setups);
    const auto sevenOneFour = std::find(names.begin(), names.end(), "7.1.4");
    ASSERT_NE(sevenOneFour, names.end());
    const auto setupIndex = static_cast<int>(sevenOneFour - names.begin());

    // A project's state as an LV2 host keeps it: 7.1.4 at -6 dB.
    juce::MemoryBlock hosted;
    plugin->getStateInformation(hosted);
    const auto state = withEditedLv2Block(hosted.toString(), [setupIndex](juce::XmlElement& xml) {
        for (auto* parameter : xml.getChildWithTagNameIterator("PARAM"))
        {
            if (parameter->getStringAttribute("id") == "setup")
                parameter->setAttribute("value", setupIndex);
            if (parameter->getStringAttribute("id") == "master_gain")
                parameter->setAttribute("value", -6.0);
        }
    });
    plugin->setStateInformation(state.toRawUTF8(), static_cast<int>(state.getNumBytesAsUTF8()));
    // The restored state reaches the plug-in with the first block and its setup is built in the
    // background; rendering offline, that block waits for it.
    plugin->setNonRealtime(true);
    plugin->prepareToPlay(48000.0, blockSize);

    // The engine's latency is the same block, so its output lines up sample for sample.
    const auto models = quolt::vellserial::sortByBrand({quolt::mirova::test::noise::modelA,
                                                        quolt::mirova::test::noise::modelB});
    auto engine = quolt::mirova::test::createReferenceEngine(data->directory(), 48000.0, blockSize,
                                                             setups[static_cast<std::size_t>(setupIndex)].speakers,
                                                             models.front(), -6.0f, 0.0f);
    expectSameRendering(*plugin, *engine, blockSize);
    plugin->releaseResources();
}

// A measurement, not a check, run by hand: the resident memory of 1 to 8 VST3 instances rendering
// 7.1.4 at 48 kHz from the data set in VESKA_MEASURE_DATA_DIR (the default set, say):
//   VESKA_MEASURE_DATA_DIR=DIR veska_host_test --gtest_filter=HostMeasurement.*
TEST(HostMeasurement, ResidentMemoryOfInstancesAtSevenOneFour)
{
    const char* dataDir = std::getenv("VESKA_MEASURE_DATA_DIR");
    if (dataDir == nullptr)
        GTEST_SKIP() << "set VESKA_MEASURE_DATA_DIR to a data set to measure";
    ScopedDataFolder folder(dataDir);
    const double host = residentMiB();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(12, 512);
    for (int n = 1; n <= 8; ++n)
    {
        auto plugin = loadPlugin();
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->setBusesLayout(layoutOf(juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::stereo())));
        auto* setup = hostedParameter(*plugin, "setup");
        setup->setValueNotifyingHost(setup->getValueForText("7.1.4"));
        plugin->prepareToPlay(48000.0, 512);
        for (int block = 0; block < 100; ++block)
        {
            buffer.clear();
            plugin->processBlock(buffer, midi);
        }
        instances.push_back(std::move(plugin));
        // The rotation spectra are prepared in the background after the build.
        juce::Thread::sleep(3000);
        std::cout << "instances " << n << ": " << juce::String(residentMiB(), 1) << " MiB resident ("
                  << juce::String(residentMiB() - host, 1) << " MiB over the host)" << std::endl;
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
    // An empty address turns the newer-version check off: opening the editor asks no service.
    setenv("VESKA_UPDATE_URL", "", 1);
    // LV2 hosts look in $HOME/.lv2: the LV2 test installs the built bundle there.
    const auto home = sandbox.getChildFile("home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    sandbox.deleteRecursively();
    return result;
}
