#pragma once

#include "engine/setups/SpeakerSetups.h"
#include "plugin/params/ParameterSpecSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <string>
#include <vector>

namespace quolt::mirova
{

// The object the host instantiates. Message thread: construction, bus negotiation, prepare and
// release, state and editor. Audio thread: processBlock and processBlockBypassed, which neither
// allocate nor lock.
class Processor final : public juce::AudioProcessor
{
public:
    // Raises the setup parser's exceptions for a bad embedded setup text and std::runtime_error for
    // a bad version text.
    Processor();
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

    juce::AudioProcessorValueTreeState& getAudioProcessorValueTreeState();
    const std::vector<engine::SpeakerSetup>& getSpeakerSetups() const;
    bool isAudioConfigurationValid() const;
    int getInputChannelCount() const;

private:
    // Read by the audio thread once an engine renders.
    std::atomic<bool> audioConfigurationValid{false};
    std::vector<engine::SpeakerSetup> speakerSetups;
    std::vector<std::string> setupDisplayNames;
    std::vector<std::string> hpcModels;
    ParameterSpecSet specSet;
    juce::AudioProcessorValueTreeState state;
    std::vector<std::string> hpcModelNames;
    int inputChannelCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Processor)
};

}
