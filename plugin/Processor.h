#pragma once

#include "core/BackgroundWorker.h"
#include "core/EngineManager.h"
#include "core/FailedBuildRetry.h"
#include "core/PersistentPropertySet.h"
#include "core/SetupSynchronizers.h"
#include "core/Values.h"
#include "engine/setups/SpeakerSetups.h"
#include "services/host/IProcessor.h"
#include "engine/params/ParameterSpecSet.h"
#include "services/HeadTracking.h"
#include "services/host/Factory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova
{

// The object the host instantiates. Message thread: construction, bus negotiation, prepare and
// release (some hosts release on their audio thread), state and editor. Audio thread: processBlock
// and processBlockBypassed, which neither allocate nor lock. A change of "setup" or "hpc_model" on
// any thread is only marked there and rebuilt by the processor's build thread, which also frees
// replaced engines; the audio thread keeps rendering with the previous engine until the new one is
// published. Rendering offline, a block waits for a marked rebuild, so a bounce follows automation
// from its first block.
class Processor final : public juce::AudioProcessor, public IProcessor
{
public:
    // wrapper: the plug-in format that makes this instance; it chooses the default bus layout.
    // Raises the setup parser's exceptions for a bad embedded setup text and std::runtime_error for
    // a bad version text.
    explicit Processor(juce::AudioProcessor::WrapperType wrapper = wrapperType_Undefined);
    ~Processor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    // The one factory of this instance; editors make their presenters with it.
    const core::IFactory& getFactory() const { return factory; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void numChannelsChanged() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState& getAudioProcessorValueTreeState() override;
    core::IPersistentPropertySet& getPersistentPropertySet() override;
    engine::IAnalyzer* getAnalyzer() const override;
    HeadTracking& getHeadTracking() override;
    const std::vector<engine::SpeakerSetup>& getSpeakerSetups() const override;
    core::IBoolValue& getIsAudioConfigurationValidValue() override;
    core::IIntValue& getInputChannelCountValue() override;

    bool isAudioConfigurationValid() const;
    int getInputChannelCount() const;
    bool isSpeakerSetupValid() const;
    const core::IEngineManager& getEngineManager() const;
    // Waits until the rebuilds asked for so far are done and the engine's rotation IRs prepared;
    // returns whether they were in time.
    bool waitForRebuilds(std::chrono::milliseconds timeout);

private:
    // Input as wide as the widest setup (whose first channels the narrower setups read) and stereo
    // out: hosts that never negotiate buses still hand every channel of a 7.1.4 track. The
    // standalone app keeps a stereo input, as most audio devices have.
    static BusesProperties defaultBuses(WrapperType wrapper);

    // Builds the engine for the host's rate and largest block under the latency preference, and
    // tells the host the latency.
    void prepareEngine(double sampleRate, int samplesPerBlock);
    // A latency chosen while the host plays applies at once.
    struct LatencyListener final : core::IIntValue::Listener {
        explicit LatencyListener(Processor& owner_) : owner(owner_) {}
        void valueChanged(int) override;
        Processor& owner;
    };

    // Offline, waits (bounded) for a rebuild that automation has asked for.
    void awaitRebuildWhenOffline();
    // Renders through the engine when it can.
    void render(juce::AudioBuffer<float>& buffer, bool bypass);

    AtomicBoolValue audioConfigurationValid{false};
    std::vector<engine::SpeakerSetup> speakerSetups;
    Factory factory;
    std::vector<std::string> setupDisplayNames;
    std::vector<std::string> hpcModels;
    ParameterSpecSet specSet;
    juce::AudioProcessorValueTreeState state;
    std::vector<std::string> hpcModelNames;
    core::PersistentPropertySet preferences;
    std::unique_ptr<core::ISynchronizer> preferenceSynchronizer;
    HeadTracking headTracking;
    core::EngineManager engineManager;
    // Written on the message thread, read by the build thread.
    AtomicIntValue inputChannelCount{0};
    std::atomic<bool> speakerSetupValid{false};
    std::vector<std::unique_ptr<core::ISynchronizer>> synchronizers;
    core::ReloadSynchronizer* reloadSynchronizer = nullptr; // owned by synchronizers
    // The host's rate and largest block while prepared; a block of 0 while released.
    std::atomic<double> hostSampleRate{0.0};
    std::atomic<int> hostBlockSize{0};
    LatencyListener latencyListener{*this};
    // A failed build is tried again when the data files change.
    core::FailedBuildRetry failedBuildRetry;
    // Runs marked rebuilds and retries, and frees retired engines; stopped first on destruction.
    core::BackgroundWorker builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Processor)
};

}
