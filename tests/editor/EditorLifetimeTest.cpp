// The editor opened and closed over and over, as a user does, while the host renders a 7.1.4 bed on
// its audio thread and automates every parameter from another thread. Run under AddressSanitizer
// (leaks, use after free) and ThreadSanitizer (races) as well as in the normal build.

#include "editor/Editor.h"
#include "services/tests/MessageLoop.h"
#include "plugin/Processor.h"
#include "tests/processor/Helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

using namespace quolt::mirova;

namespace {

// The count of entries once it has come down to at most limit, or after two seconds: a thread or
// socket that is just being closed may still be listed for a moment.
long settledEntriesIn(const char* folder, long limit)
{
    const auto start = juce::Time::getMillisecondCounter();
    long count = test::countEntries(folder);
    while (count > limit && juce::Time::getMillisecondCounter() - start < 2000) {
        test::dispatchMessages(20);
        count = test::countEntries(folder);
    }
    return count;
}

// A host: one thread renders blocks of noise at about the pace of real time, another automates.
class RunningHost {
public:
    explicit RunningHost(Processor& p) : processor(p)
    {
        audio = std::thread([this] { render(); });
        automation = std::thread([this] { automate(); });
    }
    ~RunningHost()
    {
        running = false;
        audio.join();
        automation.join();
    }
    long blocksRendered() const { return blocks.load(); }

private:
    void render()
    {
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        std::minstd_rand random(3);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        while (running) {
            for (int c = 0; c < buffer.getNumChannels(); ++c) {
                for (int s = 0; s < blockSize; ++s) {
                    buffer.setSample(c, s, noise(random));
                }
            }
            processor.processBlock(buffer, midi);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Every parameter moves; the setup and headphone model, whose changes rebuild the engine, change
    // about every half second (always to a setup the 12 inputs can feed).
    void automate()
    {
        std::minstd_rand random(5);
        std::uniform_real_distribution<float> position(0.0f, 1.0f);
        auto& state = processor.getAudioProcessorValueTreeState();
        auto* setup = state.getParameter("setup");
        auto* model = state.getParameter("hpc_model");
        for (int round = 0; running; ++round) {
            for (auto* parameter : processor.getParameters()) {
                if (parameter != setup && parameter != model) {
                    parameter->setValueNotifyingHost(position(random));
                }
            }
            if (round % 250 == 0) {
                setup->setValueNotifyingHost(position(random));
                model->setValueNotifyingHost(position(random));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static constexpr int blockSize = 256;
    Processor& processor;
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::thread audio;
    std::thread automation;
};

} // namespace

TEST(EditorLifetime, OpensAndClosesAHundredTimesWhileTheHostRendersAndAutomates)
{
    Processor processor;
    processor.getPersistentPropertySet().getScaleFactorValue().set(1.0f);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    auto* setup = processor.getAudioProcessorValueTreeState().getParameter("setup");
    setup->setValueNotifyingHost(setup->convertTo0to1(static_cast<float>(test::setupIndexOf(processor.getSpeakerSetups(), "7_1_4"))));
    processor.prepareToPlay(48000.0, 256);
    ASSERT_TRUE(processor.isAudioConfigurationValid());
    // A free port of its own, so that the tracker's receiver is bound alike whatever else runs on
    // the machine.
    processor.getHeadTracking().getOscReceiver().setPort(static_cast<unsigned long>(test::freeUdpPort()));
    processor.getHeadTracking().getOscReceiver().connect();

    long threadsAfterFirst = 0;
    long filesAfterFirst = 0;
    {
        RunningHost host(processor);
        for (int round = 0; round < 100; ++round) {
            // As a host does: the processor makes the editor and is told before the editor goes.
            std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
            ASSERT_NE(editor, nullptr);
            if (round % 4 == 1) {
                editor->setSize(1332, 792);
            }
            // Long enough for the meters' and the relay's timers to run several times.
            test::dispatchMessages(round % 10 == 0 ? 200 : 40);
            processor.editorBeingDeleted(editor.get());
            editor.reset();
            EXPECT_EQ(processor.getActiveEditor(), nullptr);
            test::dispatchMessages(5);
            if (round == 0) {
                threadsAfterFirst = test::countEntries("/proc/self/task");
                filesAfterFirst = test::countEntries("/proc/self/fd");
            }
        }
        EXPECT_GT(host.blocksRendered(), 100);
    }
    // Nothing the editor starts (threads, sockets, files) piles up over the openings.
    EXPECT_LE(settledEntriesIn("/proc/self/task", threadsAfterFirst - 2), threadsAfterFirst - 2);
    EXPECT_LE(settledEntriesIn("/proc/self/fd", filesAfterFirst), filesAfterFirst);
    processor.releaseResources();
}
