#include "plugin/Processor.h"

#include "plugin/HostSetupText.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>

namespace quolt::mirova
{
namespace
{

// Until the headphone-correction catalogue is read, the model list is the entry shown when the
// correction data file is absent.
std::vector<std::string> availableHpcModels()
{
    return {"HPC File Missing"};
}

// The engine's internal block size, and so its latency: the host block size rounded up to a power
// of two.
int latencyForBlockSize(int samplesPerBlock)
{
    int blockSize = 1;
    while (blockSize < samplesPerBlock && blockSize < (1 << 30))
        blockSize *= 2;
    return blockSize;
}

}

Processor::Processor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      speakerSetups(engine::parseSpeakerSetups(std::string(selectSpeakerSetupText(juce::PluginHostType().type)))),
      setupDisplayNames(makeSetupDisplayNames(speakerSetups)),
      hpcModels(availableHpcModels()),
      specSet(setupDisplayNames, hpcModels),
      state(*this, nullptr, "PARAMETERS",
            createParameterLayout(specSet, computeParameterVersionHint(JucePlugin_VersionString))),
      hpcModelNames(hpcModels)
{
    inputChannelCount = getTotalNumInputChannels();
    audioConfigurationValid = !hpcModels.empty();
}

Processor::~Processor() = default;

const juce::String Processor::getName() const
{
    return "VESKA";
}

void Processor::prepareToPlay(double, int samplesPerBlock)
{
    setLatencySamples(latencyForBlockSize(samplesPerBlock));
}

void Processor::releaseResources()
{
}

void Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // No engine yet: silence.
    buffer.clear();
}

void Processor::processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

double Processor::getTailLengthSeconds() const
{
    return 0.0;
}

bool Processor::acceptsMidi() const
{
    return false;
}

bool Processor::producesMidi() const
{
    return false;
}

bool Processor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

bool Processor::hasEditor() const
{
    return true;
}

int Processor::getNumPrograms()
{
    return 1;
}

int Processor::getCurrentProgram()
{
    return 0;
}

void Processor::setCurrentProgram(int)
{
}

const juce::String Processor::getProgramName(int)
{
    return {};
}

void Processor::changeProgramName(int, const juce::String&)
{
}

void Processor::getStateInformation(juce::MemoryBlock&)
{
}

void Processor::setStateInformation(const void*, int)
{
}

void Processor::numChannelsChanged()
{
    inputChannelCount = getTotalNumInputChannels();
}

bool Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Only channel counts matter: hosts differ in how they name the same speaker arrangement.
    const int ins = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int outs = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    if (speakerSetups.empty() || (ins != outs && outs != 2))
        return false;
    return std::any_of(speakerSetups.begin(), speakerSetups.end(), [ins](const engine::SpeakerSetup& setup) {
        return static_cast<int>(setup.speakers.size()) == ins;
    });
}

juce::AudioProcessorValueTreeState& Processor::getAudioProcessorValueTreeState()
{
    return state;
}

const std::vector<engine::SpeakerSetup>& Processor::getSpeakerSetups() const
{
    return speakerSetups;
}

bool Processor::isAudioConfigurationValid() const
{
    return audioConfigurationValid;
}

int Processor::getInputChannelCount() const
{
    return inputChannelCount;
}

}
