#pragma once

#include "core/ConcurrentListeners.h"
#include "core/IOscReceiver.h"
#include "core/IState.h"
#include "engine/params/IParameterSpecSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quolt::mirova {

// The processor's read-and-listen view of the host parameter values.
//
// parameterChanged runs on whichever thread changes a parameter (the audio thread for automation)
// while engine builds on another thread add and remove listeners, so each id's listeners are a
// core::ConcurrentListeners made at construction: notification neither locks nor allocates, and a
// removed listener is never called once removeListener returns.
class State final : public core::IState, private juce::AudioProcessorValueTreeState::Listener {
public:
    static constexpr std::size_t maxListenersPerId = 8;

    State(juce::AudioProcessorValueTreeState& tree, const IParameterSpecSet& specs);
    ~State() override;

    // Raises std::length_error when an id already has maxListenersPerId listeners. An id outside the
    // spec set gets a listener set here; do that only while no parameter changes.
    void addListener(const std::string& id, core::IState::Listener* listener) override;
    void removeListener(const std::string& id, core::IState::Listener* listener) override;
    // The plain value of the host parameter; 0 for an id without a host parameter.
    float getValue(const std::string& id) override;

private:
    struct Entry {
        std::string id;
        core::ConcurrentListeners<core::IState::Listener, maxListenersPerId> listeners;
    };
    struct Hash {
        std::size_t operator()(const juce::String& s) const noexcept { return static_cast<std::size_t>(s.hashCode64()); }
    };

    void parameterChanged(const juce::String& parameterId, float newValue) override;
    Entry& entryFor(const std::string& id);

    juce::AudioProcessorValueTreeState& tree;
    const IParameterSpecSet& specs;
    std::unordered_map<juce::String, std::unique_ptr<Entry>, Hash> entries;
};

// The saved-state block of the processor: the parameter tree's state as XML with a "UserData"
// child holding the OSC receiver's port and the name of the selected headphone model (of
// hpcModels, the choices of "hpc_model"; none is stored while the list is empty). Message thread.
void getStateInformation(juce::AudioProcessorValueTreeState& tree, const core::IOscReceiver& receiver,
                         const std::vector<std::string>& hpcModels, juce::MemoryBlock& destination);

// Restores what a valid block holds and ignores anything else: the parameters when the root is the
// tree's state type (one the block lacks, holds no finite number for or repeats an attribute of
// takes its default; of several with one id the last counts), the port (without reconnecting)
// when a "UserData" child exists. "hpc_model" comes back as a model of
// hpcModels, whatever catalogue the block was saved with (see restoreHpcModelIndex).
void setStateInformation(juce::AudioProcessorValueTreeState& tree, core::IOscReceiver& receiver,
                         const std::vector<std::string>& hpcModels, const void* data, int sizeInBytes);

} // namespace quolt::mirova
