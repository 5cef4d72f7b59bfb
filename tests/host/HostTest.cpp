// Loads the built VST3 bundle through JUCE's VST3 hosting, the path a DAW takes, and checks what a
// host sees: identity, parameters, bus layouts, latency and the audio.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
