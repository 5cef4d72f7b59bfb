#include "services/PreferenceHandler.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>

namespace quolt::mirova {

namespace {

const juce::Identifier preferencesType("Preferences");
const juce::Identifier valueProperty("Value");
const juce::Identifier scaleFactorKey("scaleFactor");
const juce::Identifier tooltipsEnabledKey("tooltipsEnabled");
const juce::Identifier roomViewEnabledKey("roomViewEnabled");
const juce::Identifier lfeLevelEnabledKey("lfeLevelEnabled");
const juce::Identifier itdScaleFactorKey("itdScaleFactor");
const juce::Identifier headCircumferenceKey("headCircumference");
const juce::Identifier intertragusDistanceKey("intertragusDistance");
const juce::Identifier unitChoiceKey("unitChoice");
const juce::Identifier latencyKey("latency");
const char* const metricText = "metric";
const char* const imperialText = "imperial";

juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

void addChild(juce::ValueTree& tree, const juce::Identifier& key, const juce::var& value)
{
    juce::ValueTree child(key);
    child.setProperty(valueProperty, value, nullptr);
    tree.appendChild(child, nullptr);
}

// The "Value" of the child named key; void (0, false, "") when the child or property is missing.
juce::var valueOf(const juce::ValueTree& tree, const juce::Identifier& key)
{
    return tree.getChildWithName(key).getProperty(valueProperty);
}

// One of the latency choices; anything else (missing, damaged, hand-edited) gives the default.
int latencyOf(const juce::ValueTree& tree)
{
    const int samples = static_cast<int>(valueOf(tree, latencyKey));
    for (const unsigned long choice : engine::latencyChoices) {
        if (samples == static_cast<int>(choice))
            return samples;
    }
    return core::PersistentPropertySet::defaultLatency;
}

} // namespace

PreferenceHandler::PreferenceHandler(juce::File file_)
    : file(juce::File::isAbsolutePath(file_.getFullPathName()) ? file_ : juce::File())
{
}

PreferenceHandler& PreferenceHandler::getInstance()
{
    static PreferenceHandler instance(defaultLocation());
    return instance;
}

juce::File PreferenceHandler::defaultLocation()
{
    const juce::String home = environment("HOME");
#if JUCE_MAC
    if (!juce::File::isAbsolutePath(home)) {
        return {};
    }
    const juce::File base = juce::File(home).getChildFile("Library").getChildFile("Application Support");
#else
    juce::String configHome = environment("XDG_CONFIG_HOME");
    juce::File base;
    if (juce::File::isAbsolutePath(configHome)) {
        base = juce::File(configHome);
    } else if (juce::File::isAbsolutePath(home)) {
        base = juce::File(home).getChildFile(".config");
    } else {
        return {};
    }
#endif
    return base.getChildFile("Veltran").getChildFile("VESKA").getChildFile(fileName);
}

bool PreferenceHandler::isAvailable() const { return file != juce::File() && file.existsAsFile(); }

void PreferenceHandler::createOnDisk() const
{
    if (file != juce::File()) {
        file.create();
    }
}

void PreferenceHandler::load(core::IPersistentPropertySet& set) const
{
    if (file == juce::File()) {
        return;
    }
    const juce::ValueTree tree = juce::ValueTree::fromXml(file.loadFileAsString());
    set.getScaleFactorValue().set(static_cast<float>(static_cast<double>(valueOf(tree, scaleFactorKey))));
    set.getTooltipsEnabledValue().set(static_cast<bool>(valueOf(tree, tooltipsEnabledKey)));
    set.getRoomViewEnabledValue().set(static_cast<bool>(valueOf(tree, roomViewEnabledKey)));
    set.getLFEGainBoostEnabledValue().set(static_cast<bool>(valueOf(tree, lfeLevelEnabledKey)));
    set.getItdScaleFactorValue().set(static_cast<int>(valueOf(tree, itdScaleFactorKey)));
    set.getHeadCircumferenceValue().set(static_cast<float>(static_cast<double>(valueOf(tree, headCircumferenceKey))));
    set.getIntertragusDistanceValue().set(
        static_cast<float>(static_cast<double>(valueOf(tree, intertragusDistanceKey))));
    const bool metric = valueOf(tree, unitChoiceKey).toString() == metricText;
    set.getUnitChoiceValue().set(metric ? core::Unit::Metric : core::Unit::Imperial);
    set.getLatencyValue().set(latencyOf(tree));
}

void PreferenceHandler::save(const core::IPersistentPropertySet& set) const
{
    if (file == juce::File()) {
        return;
    }
    juce::ValueTree tree(preferencesType);
    addChild(tree, scaleFactorKey, static_cast<double>(set.getScaleFactorValue().get()));
    addChild(tree, tooltipsEnabledKey, set.getTooltipsEnabledValue().get());
    addChild(tree, roomViewEnabledKey, set.getRoomViewEnabledValue().get());
    addChild(tree, lfeLevelEnabledKey, set.getLFEGainBoostEnabledValue().get());
    addChild(tree, itdScaleFactorKey, set.getItdScaleFactorValue().get());
    addChild(tree, headCircumferenceKey, static_cast<double>(set.getHeadCircumferenceValue().get()));
    addChild(tree, intertragusDistanceKey, static_cast<double>(set.getIntertragusDistanceValue().get()));
    const bool metric = set.getUnitChoiceValue().get() == core::Unit::Metric;
    addChild(tree, unitChoiceKey, juce::String(metric ? metricText : imperialText));
    addChild(tree, latencyKey, set.getLatencyValue().get());
    // Entries the set does not hold (the release-service settings) are written back as they were.
    const juce::ValueTree previous = juce::ValueTree::fromXml(file.loadFileAsString());
    for (const auto& child : previous) {
        if (!tree.getChildWithName(child.getType()).isValid()) {
            tree.appendChild(child.createCopy(), nullptr);
        }
    }
    // replaceWithText writes a temporary file and renames it over the target.
    file.replaceWithText(tree.toXmlString(), false, false, "\r\n");
}

} // namespace quolt::mirova
