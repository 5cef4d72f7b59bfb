#include "services/host/State.h"

#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterSpecSet.h"
#include "services/StateBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

namespace quolt::mirova {

namespace {

// The parameter tree's XML: one "PARAM" child per host parameter, with its id and plain value.
constexpr const char* valueAttribute = "value";

juce::XmlElement* findParameter(const juce::XmlElement& root, const char* id)
{
    for (auto* child : root.getChildIterator()) {
        if (child->hasTagName("PARAM") && child->getStringAttribute("id") == id) {
            return child;
        }
    }
    return nullptr;
}

// NaN for a value that is missing or not a number, so that it counts as unknown.
float plainValueOf(const juce::XmlElement& parameter)
{
    const juce::String text = parameter.getStringAttribute(valueAttribute).trim();
    if (!text.containsOnly("0123456789+-.eE") || !text.containsAnyOf("0123456789")) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(text.getDoubleValue());
}

bool hasRepeatedAttribute(const juce::XmlElement& element)
{
    for (int i = 1; i < element.getNumAttributes(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (element.getAttributeName(i) == element.getAttributeName(j)) {
                return true;
            }
        }
    }
    return false;
}

// Leaves one "PARAM" per id, the last (the one the tree applies), and removes one that repeats an
// attribute, which the tree and this file would read differently; a removed parameter takes its
// default, as one the block lacks does. A value that is not a finite number is removed, so that
// its parameter takes the default too instead of NaN or a range end. Any other child loses its
// "id": the tree would apply a child of any tag that names a parameter.
void tidyParameters(juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> parameters;
    for (auto* child : root.getChildIterator()) {
        if (child->hasTagName("PARAM")) {
            parameters.push_back(child);
        } else {
            while (child->hasAttribute("id")) {
                child->removeAttribute("id");
            }
        }
    }
    std::set<juce::String> seen;
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) {
        juce::XmlElement* parameter = *it;
        if (hasRepeatedAttribute(*parameter) || !seen.insert(parameter->getStringAttribute("id")).second) {
            root.removeChildElement(parameter, true);
        } else if (!std::isfinite(plainValueOf(*parameter))) {
            parameter->removeAttribute(valueAttribute);
        }
    }
}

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
    if (!entryFor(id).listeners.add(listener)) {
        throw std::length_error("too many listeners for parameter " + id);
    }
}

void State::removeListener(const std::string& id, core::IState::Listener* listener)
{
    if (const auto found = entries.find(juce::String(id)); found != entries.end()) {
        found->second->listeners.remove(listener);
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
    Entry& entry = *entries.at(parameterId);
    entry.listeners.call([&](core::IState::Listener& listener) { listener.stateChanged(entry.id, newValue); });
}

void getStateInformation(juce::AudioProcessorValueTreeState& tree, const core::IOscReceiver& receiver,
                         const std::vector<std::string>& hpcModels, juce::MemoryBlock& destination)
{
    const juce::ValueTree copy = tree.copyState();
    const std::unique_ptr<juce::XmlElement> xml = copy.createXml();
    if (xml == nullptr) {
        return;
    }
    StateBlock::setOscPort(*xml, receiver.getPort());
    if (const auto* model = findParameter(*xml, params::hpcModel); model != nullptr && !hpcModels.empty()) {
        const auto index = static_cast<unsigned long>(std::max(0, core::truncateToInt(plainValueOf(*model))));
        StateBlock::setHpcModel(*xml, selectHpcModel(hpcModels, index));
    }
    StateBlock::write(*xml, destination);
}

void setStateInformation(juce::AudioProcessorValueTreeState& tree, core::IOscReceiver& receiver,
                         const std::vector<std::string>& hpcModels, const void* data, int sizeInBytes)
{
    const std::unique_ptr<juce::XmlElement> xml = StateBlock::read(data, sizeInBytes);
    if (xml == nullptr) {
        return;
    }
    if (xml->getTagName().equalsIgnoreCase(tree.state.getType().toString())) {
        tidyParameters(*xml);
        if (auto* model = findParameter(*xml, params::hpcModel)) {
            const auto index = restoreHpcModelIndex(hpcModels, plainValueOf(*model), StateBlock::readHpcModel(*xml));
            model->setAttribute(valueAttribute, static_cast<int>(index));
        }
        tree.replaceState(juce::ValueTree::fromXml(*xml));
    }
    if (const auto port = StateBlock::readOscPort(*xml)) {
        receiver.setPort(*port);
    }
}

} // namespace quolt::mirova
