#include "services/host/State.h"

#include "services/StateBlock.h"

#include <stdexcept>
#include <thread>

namespace quolt::mirova {

namespace {

// The State whose notification runs on this thread, and how many of them per generation parity: a
// listener removed from inside its own notification must not wait for itself.
thread_local const void* notifyingState = nullptr;
thread_local int notifyingDepth[2] = {0, 0};

} // namespace

State::State(juce::AudioProcessorValueTreeState& tree_, const IParameterSpecSet& specs_) : tree(tree_), specs(specs_)
{
    specs.onAllParameterSpecs([this](const core::ParameterSpec& spec) {
        entryFor(spec.id);
        tree.addParameterListener(juce::String(spec.id), this);
    });
}

State::~State()
{
    specs.onAllParameterSpecs(
        [this](const core::ParameterSpec& spec) { tree.removeParameterListener(juce::String(spec.id), this); });
}

State::Entry& State::entryFor(const std::string& id)
{
    const juce::String key(id);
    auto found = entries.find(key);
    if (found == entries.end()) {
        auto entry = std::make_unique<Entry>();
        entry->id = id;
        found = entries.emplace(key, std::move(entry)).first;
    }
    return *found->second;
}

void State::addListener(const std::string& id, core::IState::Listener* listener)
{
    if (listener == nullptr) {
        return;
    }
    Entry& entry = entryFor(id);
    for (auto& slot : entry.slots) {
        if (slot.load() == listener) {
            return;
        }
    }
    for (auto& slot : entry.slots) {
        core::IState::Listener* empty = nullptr;
        if (slot.compare_exchange_strong(empty, listener)) {
            return;
        }
    }
    throw std::length_error("too many listeners for parameter " + id);
}

void State::removeListener(const std::string& id, core::IState::Listener* listener)
{
    const auto found = entries.find(juce::String(id));
    if (found == entries.end() || listener == nullptr) {
        return;
    }
    std::lock_guard lock(removal);
    for (auto& slot : found->second->slots) {
        core::IState::Listener* expected = listener;
        slot.compare_exchange_strong(expected, nullptr);
    }
    // Notifications that start from now on count under the other parity and cannot see the slot.
    const unsigned parity = generation.fetch_add(1) & 1u;
    const int own = notifyingState == this ? notifyingDepth[parity] : 0;
    while (notificationsInFlight[parity].load() > own) {
        std::this_thread::yield();
    }
}

float State::getValue(const std::string& id)
{
    if (auto* value = tree.getRawParameterValue(juce::String(id))) {
        return value->load();
    }
    return 0.0f;
}

void State::parameterChanged(const juce::String& parameterId, float newValue)
{
    const Entry& entry = *entries.at(parameterId);
    const unsigned parity = generation.load() & 1u;
    notificationsInFlight[parity].fetch_add(1);
    const void* outerState = notifyingState;
    const int outerDepth[2] = {notifyingDepth[0], notifyingDepth[1]};
    if (outerState != this) {
        notifyingDepth[0] = notifyingDepth[1] = 0;
    }
    notifyingState = this;
    ++notifyingDepth[parity];
    for (const auto& slot : entry.slots) {
        if (core::IState::Listener* listener = slot.load()) {
            listener->stateChanged(entry.id, newValue);
        }
    }
    --notifyingDepth[parity];
    if (outerState != this) {
        notifyingDepth[0] = outerDepth[0];
        notifyingDepth[1] = outerDepth[1];
    }
    notifyingState = outerState;
    notificationsInFlight[parity].fetch_sub(1);
}

void getStateInformation(juce::AudioProcessorValueTreeState& tree, const core::IOscReceiver& receiver,
                         juce::MemoryBlock& destination)
{
    const juce::ValueTree copy = tree.copyState();
    const std::unique_ptr<juce::XmlElement> xml = copy.createXml();
    if (xml == nullptr) {
        return;
    }
    StateBlock::setOscPort(*xml, receiver.getPort());
    StateBlock::write(*xml, destination);
}

void setStateInformation(juce::AudioProcessorValueTreeState& tree, core::IOscReceiver& receiver, const void* data,
                         int sizeInBytes)
{
    const std::unique_ptr<juce::XmlElement> xml = StateBlock::read(data, sizeInBytes);
    if (xml == nullptr) {
        return;
    }
    if (xml->getTagName().equalsIgnoreCase(tree.state.getType().toString())) {
        tree.replaceState(juce::ValueTree::fromXml(*xml));
    }
    if (const auto port = StateBlock::readOscPort(*xml)) {
        receiver.setPort(*port);
    }
}

} // namespace quolt::mirova
