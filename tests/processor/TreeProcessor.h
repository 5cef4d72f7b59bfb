#pragma once

#include "engine/params/IParameterSpecSet.h"
#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quolt::mirova::test {

// The smallest processor that owns a parameter tree built from a parameter set (which must outlive
// it): no audio, no editor, no state of its own.
class TreeProcessor final : public juce::AudioProcessor {
public:
    explicit TreeProcessor(const IParameterSpecSet& specs)
        : tree(*this, nullptr, "PARAMETERS", createParameterLayout(specs, 105002))
    {
    }
    const juce::String getName() const override { return "tree"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

} // namespace quolt::mirova::test
