#pragma once

#include "core/EngineManager.h"
#include "core/PersistentPropertySet.h"
#include "core/SetupSynchronizers.h"
#include "core/Values.h"
#include "engine/setups/SpeakerSetups.h"
#include "plugin/IProcessor.h"
#include "engine/params/ParameterSpecSet.h"
#include "services/HeadTracking.h"
#include "services/host/Factory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova
{

// The object the host instantiates. Message thread: construction, bus negotiation, prepare and
// release, state and editor. Audio thread: processBlock and processBlockBypassed, which neither
// allocate nor lock. A change of "setup" or "hpc_model" made on the message thread rebuilds the
// engine at once; one made on any other thread (host automation on the audio thread) is only marked
// there and rebuilt by a message-thread timer. The audio thread keeps rendering with the previous
// engine until the new one is published, and replaced engines are freed off the audio thread.
class Processor final : public juce::AudioProcessor, public IProcessor, private juce::Timer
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

private:
    // Stereo in and out, which the host then negotiates; except for LV2, whose wrapper fixes its
    // ports from this layout: its input is as wide as the widest setup, which reads the first channels.
    static BusesProperties defaultBuses(WrapperType wrapper);

    // Rebuilds marked off the message thread, and frees replaced engines the audio thread has left.
    void timerCallback() override;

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
    IntValue inputChannelCount{0};
    std::atomic<bool> speakerSetupValid{false};
    std::vector<std::unique_ptr<core::ISynchronizer>> synchronizers;
    core::ReloadSynchronizer* reloadSynchronizer = nullptr; // owned by synchronizers

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Processor)
};

}
