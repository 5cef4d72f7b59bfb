/*
 * Runs the plug-in: it loads the speaker setups that match the host's channel order, builds the
 * parameter specs and tree state from them, and links parameters, preferences and head tracking to
 * the engine manager through synchronizers. A builder thread runs pending reloads and build
 * retries, keeps the audio-configuration flag current and frees retired engines. It runs every 50
 * ms or when a reload wakes it. prepareToPlay stores the host rate and block size and prepares the
 * engine with an internal block that is also the reported latency. A latency preference change
 * re-prepares with the stored values. The audio callbacks wait for rebuilds only offline, then
 * render or silence the block.
 */
#include "plugin/Processor.h"

#include "plugin/EditorEntry.h"
#include "engine/Engine.h"
#include "engine/params/ParameterIds.h"
#include "plugin/HostSetupText.h"
#include "services/host/ParameterAdapters.h"
#include "plugin/ParameterLayout.h"
#include "services/PreferenceHandler.h"
#include "services/host/State.h"

#include <algorithm>
#include <chrono>

namespace quolt::mirova
{
namespace
{

// How often the build thread frees retired engines when nothing wakes it.
constexpr std::chrono::milliseconds collectInterval{50};
// How long an offline block waits for a rebuild before rendering with the engine it has.
constexpr std::chrono::milliseconds offlineRebuildTimeout{10000};

// The choice index of a choice parameter's plain value; NaN and negatives give 0.
unsigned long choiceIndex(const juce::AudioProcessorValueTreeState& state, const char* id)
{
    // An id with no parameter also yields index 0.
    const auto* value = state.getRawParameterValue(id);
    return value == nullptr ? 0ul : static_cast<unsigned long>(std::max(0, core::truncateToInt(value->load())));
}

}

juce::AudioProcessor::BusesProperties Processor::defaultBuses(WrapperType wrapper)
{
    // This is only the starting layout; isBusesLayoutSupported decides which channel counts a host
    // may switch to. Output always starts as stereo.
    const auto input = wrapper == wrapperType_Standalone ? juce::AudioChannelSet::stereo()
                       : wrapper == wrapperType_LV2      ? juce::AudioChannelSet::discreteChannels(maxChannelCount)
                                                         : juce::AudioChannelSet::create7point1point4();
    return BusesProperties()
        .withInput("Input", input, true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

Processor::Processor(juce::AudioProcessor::WrapperType wrapper)
    : juce::AudioProcessor(defaultBuses(wrapper)),
      speakerSetups(engine::parseSpeakerSetups(std::string(selectSpeakerSetupText(juce::PluginHostType().type)))),
      setupDisplayNames(makeSetupDisplayNames(speakerSetups)),
      hpcModels(factory.createAvailableHpcModels()),
      specSet(setupDisplayNames, hpcModels),
      state(*this, nullptr, "PARAMETERS",
            createParameterLayout(specSet, computeParameterVersionHint(JucePlugin_VersionString))),
      hpcModelNames(hpcModels),
      preferences(factory),
      preferenceSynchronizer(std::make_unique<core::PreferenceSynchronizer>(preferences, PreferenceHandler::getInstance())),
      headTracking(std::make_unique<IntParameter>(state, params::yaw), makeSystemMidiTrackerDevice(),
                   preferences.getTrackerSettingsValue()),
      engineManager(std::make_unique<State>(state, specSet), specSet, speakerSetups, headTracking.getHeadRotationValue(),
                    preferences.getItdScaleFactorValue(), preferences.getLFEGainBoostEnabledValue(), factory),
      failedBuildRetry(engineManager,
                       [this] {
                           // The paths are built when a retry runs, so the impulse-response path
                           // follows the sample rate stored by the latest prepareToPlay.
                           const auto path = factory.createPath();
                           return std::vector<std::string>{
                               path->getHrirDatFilePath(), path->getHpcDatFilePath(),
                               path->getPbrirDatFilePath(static_cast<int>(hostSampleRate.load()))};
                       })
{
    // Seeded from the current layout before the synchronizers that read it are made;
    // numChannelsChanged keeps it current afterwards.
    inputChannelCount.set(getTotalNumInputChannels());
    // The callback wakes the builder, so a pending reload runs at once rather than at the next 50
    // ms tick.
    auto reload = factory.createReloadSynchronizer(
        std::make_unique<ChoiceParameter>(state, params::setup), std::make_unique<ChoiceParameter>(state, params::hpcModel),
        engineManager, inputChannelCount, speakerSetups, hpcModelNames, [this] { builder.wake(); });
    // A non-owning pointer kept for the builder task and prepareToPlay; ownership moves into
    // synchronizers, which is cleared only after the builder has stopped.
    reloadSynchronizer = reload.get();
    synchronizers.push_back(std::move(reload));
    synchronizers.push_back(factory.createSpeakerSetupValidationSynchronizer(
        std::make_unique<ChoiceParameter>(state, params::setup), speakerSetups, inputChannelCount, speakerSetupValid));
    synchronizers.push_back(factory.createHeadTrackingParameterSynchronizer(
        headTracking.getYawParameter(), headTracking.getHeadRotationValue(), headTracking.getConnectionStateValue()));
    synchronizers.push_back(factory.createHeadTrackingParameterResetSynchronizer(
        headTracking.getYawParameter(), headTracking.getHeadRotationValue(), headTracking.getConnectionStateValue()));
    // With no headphone model available, the configuration starts invalid; otherwise it starts
    // valid until a prepare or the builder reports otherwise.
    audioConfigurationValid.set(!hpcModelNames.empty());
    preferences.getLatencyValue().addListener(&latencyListener);
    builder.start(
        [this] {
            // Runs on the builder thread each tick: pending reloads first, then the retry, so the
            // flag below sees the result of both.
            reloadSynchronizer->runPending();
            failedBuildRetry.poll();
            // A rebuild here may have lost the engine (its data could not be read) or found it
            // again; released, the flag keeps what the last prepare found.
            if (engineManager.buildFailed())
                audioConfigurationValid.set(false);
            else if (engineManager.isEngineLoaded())
                audioConfigurationValid.set(true);
            // Retired engines are freed here, off the audio thread.
            engineManager.collectRetired();
        },
        collectInterval);
}

Processor::~Processor()
{
    // The listener goes first, so a latency change during teardown no longer calls prepareEngine.
    preferences.getLatencyValue().removeListener(&latencyListener);
    // The builder stops before synchronizers are cleared, because its task still calls
    // reloadSynchronizer, which lives in that vector.
    builder.stop();
    synchronizers.clear();
}

const juce::String Processor::getName() const
{
    return "VESKA";
}

void Processor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // This build reads the current choices: a rebuild still pending for an earlier change is moot.
    reloadSynchronizer->discardPending();
    hostSampleRate.store(sampleRate);
    // Clamped to at least 1, so a nonzero value marks the processor as prepared; releaseResources
    // stores 0, and the latency listener checks for that.
    hostBlockSize.store(std::max(1, samplesPerBlock));
    prepareEngine(sampleRate, samplesPerBlock);
}

void Processor::prepareEngine(double sampleRate, int samplesPerBlock)
{
    // Setup and headphone model are read from the parameter state at each prepare, not cached from
    // earlier changes.
    const unsigned long setupIndex = choiceIndex(state, params::setup);
    const unsigned long modelIndex = choiceIndex(state, params::hpcModel);
    // Larger host blocks are split into internal blocks of this size, which is also the latency.
    const auto internalBlock = engine::internalBlockSize(static_cast<unsigned long>(std::max(1, samplesPerBlock)),
                                                         static_cast<unsigned long>(std::max(0, preferences.getLatencyValue().get())));
    engineManager.prepareToPlay(sampleRate, static_cast<int>(internalBlock), setupIndex,
                                selectHpcModel(hpcModelNames, modelIndex));
    // After a prepare, validity is simply whether an engine loaded; the builder may change it
    // again later.
    audioConfigurationValid.set(engineManager.isEngineLoaded());
    const auto latency = static_cast<int>(internalBlock);
    // The host is told about latency only when the internal block size actually changes.
    if (latency != getLatencySamples())
        setLatencySamples(latency);
}

void Processor::LatencyListener::valueChanged(int)
{
    // While released, the block size is 0 and nothing is rebuilt; the new latency is read by
    // prepareEngine at the next prepareToPlay.
    if (const int block = owner.hostBlockSize.load(); block > 0)
        owner.prepareEngine(owner.hostSampleRate.load(), block);
}

void Processor::releaseResources()
{
    hostBlockSize.store(0);
    engineManager.releaseResources();
}

bool Processor::waitForRebuilds(std::chrono::milliseconds timeout)
{
    // True only if the builder finished and the IRs became ready. Each wait may use the full
    // timeout, so the worst case is about twice the timeout. If the builder times out, the IR wait
    // is skipped.
    return builder.runAndWait(timeout) && engineManager.waitForPreparedIrs(timeout);
}

void Processor::awaitRebuildWhenOffline()
{
    // Real-time playback never blocks here; only offline rendering waits.
    if (!isNonRealtime())
        return;
    // The builder is waited on only when there is work, so blocks with nothing pending do not
    // wait.
    if (reloadSynchronizer->hasPending() || builder.isBusy())
        builder.runAndWait(offlineRebuildTimeout);
    // Rotations wait for IRs still being prepared; offline they take effect at their block.
    engineManager.waitForPreparedIrs(offlineRebuildTimeout);
}

void Processor::render(juce::AudioBuffer<float>& buffer, bool bypass)
{
    // The engine writes through the channel pointers; the pointer array itself is not changed.
    // Without an engine that fits the buffer it is left as it is.
    engineManager.process(const_cast<float**>(buffer.getArrayOfWritePointers()),
                                 static_cast<unsigned long>(buffer.getNumChannels()),
                                 static_cast<unsigned long>(buffer.getNumSamples()), bypass);
}

void Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    awaitRebuildWhenOffline();
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    const engine::SpeakerSetup* setup = engineManager.getSpeakerSetup();
    // The whole block is silenced when the setup was judged invalid, the configuration is invalid,
    // no setup is loaded, or the setup needs more channels than the buffer has.
    if (!speakerSetupValid.load() || !audioConfigurationValid.get() || setup == nullptr
        || setup->speakers.size() > static_cast<std::size_t>(channels))
    {
        buffer.clear();
        return;
    }
    // Without an engine that fits the buffer, the first two channels pass as they came.
    render(buffer, false);
    // The buffer holds as many channels as the wider bus, so with a multichannel input the
    // channels past the stereo output still hold input; they are zeroed.
    for (int channel = 2; channel < channels; ++channel)
        juce::FloatVectorOperations::clear(buffer.getWritePointer(channel), samples);
}

void Processor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    awaitRebuildWhenOffline();
    // Bypass makes none of the validity checks and does not zero the channels above two; the
    // engine handles bypass itself.
    render(buffer, true);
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
    return makeEditor(*this, *this, factory);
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

void Processor::getStateInformation(juce::MemoryBlock& destination)
{
    mirova::getStateInformation(state, headTracking.getOscReceiver(), hpcModelNames, destination);
}

void Processor::setStateInformation(const void* data, int sizeInBytes)
{
    auto& receiver = headTracking.getOscReceiver();
    const auto port = receiver.getPort();
    mirova::setStateInformation(state, receiver, hpcModelNames, data, sizeInBytes);
    // Head-tracking inputs reconnect only when the restored state changed the receiver's port.
    if (receiver.getPort() != port)
        headTracking.getInputs().requestConnect();
}

void Processor::numChannelsChanged()
{
    inputChannelCount.set(getTotalNumInputChannels());
}

bool Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Only channel counts matter: hosts differ in how they name the same speaker arrangement.
    const int ins = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int outs = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    // Example: 12 inputs with stereo output, or 6 in and 6 out, pass this check; 6 in and 4 out do
    // not. An empty bus counts as 0 channels.
    if (speakerSetups.empty() || (ins != outs && outs != 2))
        return false;
    // The input count must then equal the speaker count of at least one loaded setup.
    return std::any_of(speakerSetups.begin(), speakerSetups.end(), [ins](const engine::SpeakerSetup& setup) {
        return static_cast<int>(setup.speakers.size()) == ins;
    });
}

juce::AudioProcessorValueTreeState& Processor::getAudioProcessorValueTreeState()
{
    return state;
}

core::IPersistentPropertySet& Processor::getPersistentPropertySet()
{
    return preferences;
}

engine::IAnalyzer* Processor::getAnalyzer() const
{
    return engineManager.getAnalyzer();
}

HeadTracking& Processor::getHeadTracking()
{
    return headTracking;
}

const std::vector<engine::SpeakerSetup>& Processor::getSpeakerSetups() const
{
    return speakerSetups;
}

core::IBoolValue& Processor::getIsAudioConfigurationValidValue()
{
    return audioConfigurationValid;
}

core::IIntValue& Processor::getInputChannelCountValue()
{
    return inputChannelCount;
}

bool Processor::isAudioConfigurationValid() const
{
    return audioConfigurationValid.get();
}

int Processor::getInputChannelCount() const
{
    return inputChannelCount.get();
}

bool Processor::isSpeakerSetupValid() const
{
    return speakerSetupValid.load();
}

const core::IEngineManager& Processor::getEngineManager() const
{
    return engineManager;
}

}
