// The processor with its engine life cycle, saved state, preferences and OSC head tracking, driven
// the way a host drives it, over a small data set.

#include "plugin/Processor.h"

#include "engine/Engine.h"
#include "services/host/Factory.h"
#include "tests/processor/Helpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DataSets.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace quolt::mirova;

namespace {

// One data set and one preferences folder for the whole run: the preference handler is process-wide
// and reads its location once.
struct Environment : testing::Environment {
    void SetUp() override
    {
        data = std::make_unique<test::DataSet>(test::noise::contents({48000}));
        config = data->directory() / "config";
        setenv("VESKA_DATA_DIR", data->directory().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override { data.reset(); }
    std::unique_ptr<test::DataSet> data;
    std::filesystem::path config;
};

Environment* environment = nullptr;

const auto registered = testing::AddGlobalTestEnvironment(environment = new Environment);

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

void setPlain(Processor& processor, const char* id, float value)
{
    auto* parameter = processor.getAudioProcessorValueTreeState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

float plain(Processor& processor, const char* id)
{
    return processor.getAudioProcessorValueTreeState().getRawParameterValue(id)->load();
}

int setupIndex(Processor& processor, const std::string& name)
{
    return test::setupIndexOf(processor.getSpeakerSetups(), name);
}

void fillWithNoise(juce::AudioBuffer<float>& buffer, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int c = 0; c < buffer.getNumChannels(); ++c) {
        for (int s = 0; s < buffer.getNumSamples(); ++s) {
            buffer.setSample(c, s, noise(random));
        }
    }
}

struct Rendered {
    float maxDifference = 0.0f; // between the processor's and the engine's channels 0 and 1
    float maxOutput = 0.0f;
};

// Feeds the same noise blocks of 512 samples to the processor and to an engine; the processor's
// channels from 2 up must come out silent.
Rendered renderAlongside(Processor& processor, engine::IEngine& engine, int channels, int blocks, unsigned seed)
{
    Rendered rendered;
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block) {
        juce::AudioBuffer<float> buffer(channels, 512);
        fillWithNoise(buffer, seed + static_cast<unsigned>(block));
        juce::AudioBuffer<float> expected(buffer);
        processor.processBlock(buffer, midi);
        engine.process(const_cast<float**>(expected.getArrayOfWritePointers()), 512, false);
        for (int c = 0; c < 2; ++c) {
            for (int s = 0; s < 512; ++s) {
                rendered.maxDifference =
                    std::max(rendered.maxDifference, std::abs(buffer.getSample(c, s) - expected.getSample(c, s)));
                rendered.maxOutput = std::max(rendered.maxOutput, std::abs(buffer.getSample(c, s)));
            }
        }
        for (int c = 2; c < channels; ++c) {
            EXPECT_EQ(buffer.getMagnitude(c, 0, 512), 0.0f) << "channel " << c;
        }
    }
    return rendered;
}

class ProcessorTest : public testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    juce::MidiBuffer midi;

    // A 7.1.4 input with stereo output, so every setup can be fed.
    void useTwelveInputs()
    {
        ASSERT_TRUE(processor->setBusesLayout(
            layoutOf(juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::stereo())));
    }

    // The engine applying the same initial values the processor queues.
    std::unique_ptr<engine::IEngine> directEngine(const std::string& setup, float masterGainDb, float yaw)
    {
        const auto& speakers = processor->getSpeakerSetups().at(static_cast<std::size_t>(setupIndex(*processor, setup))).speakers;
        auto* model = dynamic_cast<juce::AudioParameterChoice*>(
            processor->getAudioProcessorValueTreeState().getParameter("hpc_model"));
        return test::createReferenceEngine(environment->data->directory(), 48000.0, 512, speakers,
                                           model->getCurrentChoiceName().toStdString(), masterGainDb, yaw);
    }
};

} // namespace

TEST_F(ProcessorTest, RendersWhatTheEngineRendersDirectly)
{
    useTwelveInputs();
    setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "7_1_4")));
    setPlain(*processor, "master_gain", -6.0f);
    processor->prepareToPlay(48000.0, 512);
    ASSERT_TRUE(processor->isAudioConfigurationValid());
    EXPECT_EQ(processor->getLatencySamples(), 512);
    auto engine = directEngine("7_1_4", -6.0f, 0.0f);

    const auto rendered = renderAlongside(*processor, *engine, 12, 12, 0);
    EXPECT_GT(rendered.maxOutput, 0.01f);
    EXPECT_LE(rendered.maxDifference, 1e-6f);
}

TEST_F(ProcessorTest, SavedStateComesBackInAFreshInstance)
{
    setPlain(*processor, "master_gain", -12.5f);
    setPlain(*processor, "channel_4_state", 1.0f);
    setPlain(*processor, "hpc_model", 1.0f);
    setPlain(*processor, "yaw", -45.0f);
    setPlain(*processor, "bypass_downmix", 1.0f);
    processor->getHeadTracking().getOscReceiver().setPort(9555);
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    const auto* bytes = static_cast<const char*>(block.getData());
    EXPECT_EQ(std::string(bytes, 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    Processor fresh;
    fresh.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    for (const char* id : {"master_gain", "channel_4_state", "hpc_model", "yaw", "bypass_downmix", "setup", "ambience"}) {
        EXPECT_FLOAT_EQ(plain(fresh, id), plain(*processor, id)) << id;
    }
    EXPECT_EQ(fresh.getHeadTracking().getOscReceiver().getPort(), 9555u);

    // Blocks that are not states change nothing.
    setPlain(fresh, "master_gain", -1.0f);
    const char garbage[] = "VC2!\x10\x00\x00\x00not xml at all!!";
    fresh.setStateInformation(garbage, sizeof(garbage));
    fresh.setStateInformation(block.getData(), 8);
    fresh.setStateInformation("ABCDEFGHIJKL", 12);
    EXPECT_FLOAT_EQ(plain(fresh, "master_gain"), -1.0f);
    EXPECT_EQ(fresh.getHeadTracking().getOscReceiver().getPort(), 9555u);
}

TEST_F(ProcessorTest, SetupNeedingMoreChannelsGivesSilenceWithoutRebuild)
{
    ASSERT_TRUE(processor->setBusesLayout(
        layoutOf(juce::AudioChannelSet::create7point1(), juce::AudioChannelSet::stereo())));
    processor->prepareToPlay(48000.0, 512);
    const auto* analyzer = processor->getAnalyzer();
    ASSERT_NE(analyzer, nullptr);
    setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "7_1_4")));
    EXPECT_FALSE(processor->isSpeakerSetupValid());
    EXPECT_EQ(processor->getAnalyzer(), analyzer) << "no rebuild";
    juce::AudioBuffer<float> buffer(8, 512);
    fillWithNoise(buffer, 1);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f);
}

// A data file lost or damaged while the plug-in runs: the rebuild that needs it fails, the output is
// muted under the warning, and the file put back is picked up without any further change.
TEST_F(ProcessorTest, DataFileDamagedWhileRunningMutesWithTheWarningUntilItIsPutRight)
{
    struct Fault {
        const char* name;
        std::function<std::string(const core::Path&)> file;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const auto truncateToHalf = [](const std::filesystem::path& file) {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    };
    const Fault faults[] = {
        {"room file vanished", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); },
         [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"room file truncated", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, truncateToHalf},
        {"HRIR file truncated", [](const core::Path& p) { return p.getHrirDatFilePath(); }, truncateToHalf},
        {"headphone file replaced by other bytes", [](const core::Path& p) { return p.getHpcDatFilePath(); },
         [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not data"; }},
    };
    useTwelveInputs();
    // Past the latency of one 512-sample block.
    const auto rendersAndIsValid = [this] {
        juce::AudioBuffer<float> buffer(12, 256);
        for (int block = 0; block < 3; ++block) {
            fillWithNoise(buffer, 2);
            processor->processBlock(buffer, midi);
        }
        return processor->isAudioConfigurationValid() && buffer.getMagnitude(0, 0, 256) > 0.0f;
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "7_1_4")));
        processor->prepareToPlay(48000.0, 512);
        ASSERT_TRUE(rendersAndIsValid());
        const std::filesystem::path file = fault.file(environment->data->path());
        const std::string good = test::readBytes(file);
        fault.damage(file);

        setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "5_1")));
        ASSERT_TRUE(processor->waitForRebuilds(std::chrono::seconds(10)));
        ASSERT_TRUE(processor->waitForRebuilds(std::chrono::seconds(10)));
        EXPECT_FALSE(processor->getEngineManager().isEngineLoaded());
        EXPECT_FALSE(processor->isAudioConfigurationValid()) << "the warning shows";
        juce::AudioBuffer<float> buffer(12, 256);
        fillWithNoise(buffer, 2);
        const juce::AudioBuffer<float> input(buffer);
        processor->processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f) << "muted";
        // Bypassed, the input passes as it came.
        buffer.makeCopyOf(input);
        processor->processBlockBypassed(buffer, midi);
        for (int c = 0; c < 12; ++c) {
            EXPECT_EQ(buffer.getMagnitude(c, 0, 256), input.getMagnitude(c, 0, 256));
        }

        test::writeBytes(file, good);
        bool recovered = false;
        for (int wait = 0; wait < 100 && !recovered; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            recovered = rendersAndIsValid();
        }
        EXPECT_TRUE(recovered) << "renders again once the file is good";
        EXPECT_EQ(processor->getEngineManager().getSpeakerSetup()->speakers.size(), 6u);
    }
}

TEST_F(ProcessorTest, SetupChangesWhileTheAudioThreadProcesses)
{
    useTwelveInputs();
    processor->prepareToPlay(48000.0, 128);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::size_t allocations = 0;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(12, 128);
        juce::MidiBuffer noMidi;
        test::CountAllocations counter;
        while (!stop.load()) {
            fillWithNoise(buffer, 3);
            processor->processBlock(buffer, noMidi);
            blocks.fetch_add(1);
        }
        allocations = counter.count();
    });
    const int setups = static_cast<int>(processor->getSpeakerSetups().size());
    // VESKA_SETUP_CHANGES raises the count for long runs (e.g. under ThreadSanitizer overnight).
    const char* requested = std::getenv("VESKA_SETUP_CHANGES");
    const int changes = requested != nullptr ? std::max(1, std::atoi(requested)) : 300;
    for (int i = 0; i < changes; ++i) {
        setPlain(*processor, "setup", static_cast<float>(i % setups));
        setPlain(*processor, "master_gain", -static_cast<float>(i % 40));
        // Changes only mark a rebuild: now and then let the audio thread and the builder catch up.
        if (i % 30 == 0) {
            const int seen = blocks.load();
            while (blocks.load() == seen)
                std::this_thread::yield();
            ASSERT_TRUE(processor->waitForRebuilds(std::chrono::seconds(10)));
        }
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(processor->getEngineManager().isEngineLoaded());
}

// A host that reactivates the plug-in while its audio thread keeps processing, and automation that
// narrows the setup to fit the input just before: no engine may ever run on a buffer with fewer
// channels than it has loudspeakers, since it reads and writes one channel per loudspeaker. Only
// AddressSanitizer, which stops at the first overrun, can fail it; without it an overrun corrupts
// the heap silently.
TEST_F(ProcessorTest, ReactivationWhileTheAudioThreadProcessesNeverOverrunsTheBufferUnderAddressSanitizer)
{
    ASSERT_TRUE(processor->setBusesLayout(layoutOf(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    auto* setup = processor->getAudioProcessorValueTreeState().getParameter("setup");
    const float wide = setup->convertTo0to1(static_cast<float>(setupIndex(*processor, "7_1_4")));
    const float narrow = setup->convertTo0to1(static_cast<float>(setupIndex(*processor, "Stereo")));
    setup->setValueNotifyingHost(wide);
    processor->prepareToPlay(48000.0, 1024);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 1024);
        juce::MidiBuffer noMidi;
        for (unsigned seed = 0; !stop.load(); ++seed) {
            fillWithNoise(buffer, seed);
            processor->processBlock(buffer, noMidi);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 8; ++i) {
        // A 12-loudspeaker engine for a 2-channel input (the setup is refused, the engine is built).
        setup->setValueNotifyingHost(wide);
        processor->prepareToPlay(48000.0, 1024);
        // Automation narrows the setup; the host prepares again before any rebuild, with or
        // without a release first.
        std::thread([&] { setup->setValueNotifyingHost(narrow); }).join();
        if (i % 2 == 1) {
            processor->releaseResources();
        }
        processor->prepareToPlay(48000.0, 1024);
        ASSERT_TRUE(processor->waitForRebuilds(std::chrono::seconds(10)));
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

TEST_F(ProcessorTest, PreferencesFileHoldsTheDefaults)
{
    const auto file = environment->config / "Veltran" / "VESKA" / "preferences.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto xml = juce::parseXML(juce::File(file.string()));
    ASSERT_NE(xml, nullptr);
    // Nine single values and the head tracker's options.
    EXPECT_EQ(xml->getNumChildElements(), 10);
    EXPECT_NE(xml->getChildByName("headTracker"), nullptr);
}

namespace {

// Runs the message loop on this thread (the plug-in is built without modal loops, so the loop's own
// dispatcher is called directly) until done or the time-out.
void pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!done() && juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32>(timeoutMs)) {
        if (!juce::dispatchNextMessageOnSystemQueue(true)) {
            juce::Thread::sleep(2);
        }
    }
}

int oscsend(int port, const std::string& arguments)
{
    const std::string command = "oscsend localhost " + std::to_string(port) + " " + arguments;
    return std::system(command.c_str());
}

} // namespace

TEST_F(ProcessorTest, HeadTrackerOverOscTurnsTheRendering)
{
    if (std::system("command -v oscsend > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    }
    setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "Stereo")));
    processor->prepareToPlay(48000.0, 512);
    // A rotation waits for IRs still being prepared.
    ASSERT_TRUE(processor->waitForRebuilds(std::chrono::seconds(60)));
    auto& tracking = processor->getHeadTracking();
    const int port = test::freeUdpPort();
    // The port comes with a restored state and is bound then: no editor is ever opened.
    const auto before = tracking.getOscReceiver().getPort();
    tracking.getOscReceiver().setPort(static_cast<unsigned long>(port));
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    tracking.getOscReceiver().setPort(before);
    processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_EQ(tracking.getOscReceiver().getPort(), static_cast<unsigned long>(port));

    // Four angles are not a head rotation.
    ASSERT_EQ(oscsend(port, "/ypr ffff 10 0 0 0"), 0);
    pumpUntil([] { return false; }, 300);
    EXPECT_NE(tracking.getConnectionStateValue().get(), 1);

    // ADM-OSC's yaw turns to the left: -30 there is VESKA's 30 to the right.
    ASSERT_EQ(oscsend(port, "/adm/lis/ypr fff -30 0 0"), 0);
    pumpUntil([&] { return tracking.getConnectionStateValue().get() == 1; }, 3000);
    ASSERT_EQ(tracking.getConnectionStateValue().get(), 1);
    const auto received = juce::Time::getMillisecondCounter();

    auto turned = directEngine("Stereo", 0.0f, 30.0f);
    EXPECT_LE(renderAlongside(*processor, *turned, 2, 6, 10).maxDifference, 1e-6f) << "the engine renders the yaw-30 view";

    // A second instance cannot take the port.
    Processor second;
    second.getHeadTracking().getOscReceiver().setPort(static_cast<unsigned long>(port));
    EXPECT_FALSE(second.getHeadTracking().getOscReceiver().connect());

    // Five seconds of silence: back to "port available" (the message-thread timer may fire up to
    // about 100 ms early).
    pumpUntil([&] { return tracking.getConnectionStateValue().get() == 0; }, 8000);
    EXPECT_EQ(tracking.getConnectionStateValue().get(), 0);
    EXPECT_GE(juce::Time::getMillisecondCounter() - received, 4850u);
}

TEST_F(ProcessorTest, SetupChangedOnTheAudioThreadIsRebuiltOnTheBuildThread)
{
    useTwelveInputs();
    setPlain(*processor, "setup", static_cast<float>(setupIndex(*processor, "5_1")));
    processor->prepareToPlay(48000.0, 512);
    const auto& manager = processor->getEngineManager();
    const auto* fiveOne = manager.getSpeakerSetup();
    const auto* sevenOneFour = &processor->getSpeakerSetups().at(static_cast<std::size_t>(setupIndex(*processor, "7_1_4")));

    // Host automation on the audio thread: only marked there, nothing allocated or built.
    auto* setup = processor->getAudioProcessorValueTreeState().getParameter("setup");
    const float normalised = setup->convertTo0to1(static_cast<float>(setupIndex(*processor, "7_1_4")));
    std::size_t allocations = 1;
    std::thread audio([&] {
        test::CountAllocations counter;
        setup->setValueNotifyingHost(normalised);
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(manager.getSpeakerSetup(), fiveOne);

    pumpUntil([&] { return manager.getSpeakerSetup() == sevenOneFour; }, 5000);
    ASSERT_EQ(manager.getSpeakerSetup(), sevenOneFour);
    ASSERT_TRUE(manager.isEngineLoaded());

    auto engine = directEngine("7_1_4", 0.0f, 0.0f);
    EXPECT_LE(renderAlongside(*processor, *engine, 12, 4, 20).maxDifference, 1e-6f) << "the rebuilt engine renders 7.1.4";

    // A prepare reads the current choices itself: a change marked before it builds nothing more.
    std::thread([&] { setup->setValueNotifyingHost(setup->convertTo0to1(static_cast<float>(setupIndex(*processor, "5_1")))); })
        .join();
    processor->prepareToPlay(48000.0, 512);
    const auto* analyzer = processor->getAnalyzer();
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(processor->getAnalyzer(), analyzer);
    EXPECT_EQ(manager.getSpeakerSetup(), fiveOne);
}
