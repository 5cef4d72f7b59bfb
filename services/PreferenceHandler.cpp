#include "services/PreferenceHandler.h"

#include "core/Constants.h"
#include "services/Xml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>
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
const juce::Identifier headTrackerKey("headTracker");
const juce::Identifier oscProperty("osc");
const juce::Identifier opentrackProperty("opentrack");
const juce::Identifier opentrackPortProperty("opentrackPort");
const juce::Identifier midiDeviceProperty("midiDevice");
const juce::Identifier invertYawProperty("invertYaw");
const juce::Identifier invertPitchProperty("invertPitch");
const juce::Identifier invertRollProperty("invertRoll");
const juce::Identifier smoothingProperty("smoothingMs");
const juce::Identifier customAddressProperty("customAddress");
const juce::Identifier customLayoutProperty("customLayout");
const juce::Identifier customUnitProperty("customUnit");
const juce::Identifier customAxesProperty("customAxes");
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

// A number entry; the fallback when it is missing or not a finite number.
double numberOf(const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    const juce::var value = valueOf(tree, key);
    const double number = value.isVoid() ? fallback : static_cast<double>(value);
    return std::isfinite(number) ? number : fallback;
}

bool flagOf(const juce::ValueTree& tree, const juce::Identifier& key, bool fallback)
{
    const juce::var value = valueOf(tree, key);
    return value.isVoid() ? fallback : static_cast<bool>(value);
}

// The file moved aside as <name>.damaged, or <name>.damaged.<n> when that exists: it is the user's,
// so it is kept for them to look at, not overwritten by the defaults.
void keepAside(const juce::File& file)
{
    juce::File aside = file.getSiblingFile(file.getFileName() + ".damaged");
    for (int n = 1; aside.exists(); ++n) {
        aside = file.getSiblingFile(file.getFileName() + ".damaged." + juce::String(n));
    }
    if (!file.moveFileTo(aside)) {
        file.copyFileTo(aside);
    }
}

// One of the latency choices; anything else (missing, damaged, hand-edited) gives the default.
int latencyOf(const juce::ValueTree& tree)
{
    const double samples = numberOf(tree, latencyKey, 0.0);
    for (const unsigned long choice : engine::latencyChoices) {
        if (samples == static_cast<double>(choice))
            return static_cast<int>(choice);
    }
    return core::PersistentPropertySet::defaultLatency;
}

juce::String text(std::string_view s) { return juce::String::fromUTF8(s.data(), static_cast<int>(s.size())); }

// The tracker options; each missing or damaged entry keeps its default.
core::TrackerSettings trackerSettingsOf(const juce::ValueTree& tree)
{
    core::TrackerSettings s;
    const juce::ValueTree t = tree.getChildWithName(headTrackerKey);
    const auto flag = [&](const juce::Identifier& key, bool fallback) {
        const juce::var v = t.getProperty(key);
        return v.isVoid() ? fallback : static_cast<bool>(v);
    };
    s.oscEnabled = flag(oscProperty, s.oscEnabled);
    s.opentrackEnabled = flag(opentrackProperty, s.opentrackEnabled);
    s.invertYaw = flag(invertYawProperty, false);
    s.invertPitch = flag(invertPitchProperty, false);
    s.invertRoll = flag(invertRollProperty, false);
    const int port = t.getProperty(opentrackPortProperty, static_cast<int>(s.opentrackPort));
    if (port > 0 && port <= 65535)
        s.opentrackPort = static_cast<unsigned long>(port);
    s.smoothingMs = std::clamp(static_cast<int>(t.getProperty(smoothingProperty, 0)), 0,
                               core::TrackerSettings::maximumSmoothingMs);
    s.midiDevice = t.getProperty(midiDeviceProperty).toString().toStdString();
    s.custom.address = t.getProperty(customAddressProperty).toString().toStdString();
    if (!s.custom.address.empty() && s.custom.address.front() != '/')
        s.custom.address.clear();
    s.custom.layout = core::layoutNamed(t.getProperty(customLayoutProperty).toString().toStdString()).value_or(s.custom.layout);
    s.custom.unit = core::unitNamed(t.getProperty(customUnitProperty).toString().toStdString()).value_or(s.custom.unit);
    s.custom.axes = core::axisPresetNamed(t.getProperty(customAxesProperty).toString().toStdString()).value_or(s.custom.axes);
    return s;
}

juce::ValueTree treeOf(const core::TrackerSettings& s)
{
    juce::ValueTree t(headTrackerKey);
    t.setProperty(oscProperty, s.oscEnabled, nullptr);
    t.setProperty(opentrackProperty, s.opentrackEnabled, nullptr);
    t.setProperty(opentrackPortProperty, static_cast<int>(s.opentrackPort), nullptr);
    t.setProperty(midiDeviceProperty, text(s.midiDevice), nullptr);
    t.setProperty(invertYawProperty, s.invertYaw, nullptr);
    t.setProperty(invertPitchProperty, s.invertPitch, nullptr);
    t.setProperty(invertRollProperty, s.invertRoll, nullptr);
    t.setProperty(smoothingProperty, s.smoothingMs, nullptr);
    t.setProperty(customAddressProperty, text(s.custom.address), nullptr);
    t.setProperty(customLayoutProperty, text(core::nameOf(s.custom.layout)), nullptr);
    t.setProperty(customUnitProperty, text(core::nameOf(s.custom.unit)), nullptr);
    t.setProperty(customAxesProperty, text(core::nameOf(s.custom.axes)), nullptr);
    return t;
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
    using Defaults = core::PersistentPropertySet;
    const juce::String text = file.loadFileAsString();
    const std::unique_ptr<juce::XmlElement> xml = parseOutsideXml(text);
    const bool readable = xml != nullptr && xml->hasTagName(preferencesType.toString());
    const juce::ValueTree tree = readable ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
    set.getScaleFactorValue().set(static_cast<float>(numberOf(tree, scaleFactorKey, Defaults::defaultScaleFactor)));
    set.getTooltipsEnabledValue().set(flagOf(tree, tooltipsEnabledKey, Defaults::defaultTooltipsEnabled));
    set.getRoomViewEnabledValue().set(flagOf(tree, roomViewEnabledKey, Defaults::defaultRoomViewEnabled));
    set.getLFEGainBoostEnabledValue().set(flagOf(tree, lfeLevelEnabledKey, Defaults::defaultLfeGainBoostEnabled));
    namespace ITD = core::Constants::ITD;
    set.getItdScaleFactorValue().set(static_cast<int>(std::clamp(numberOf(tree, itdScaleFactorKey, Defaults::defaultItdScaleFactor),
                                                                 double{ITD::minimum}, double{ITD::maximum})));
    set.getHeadCircumferenceValue().set(
        static_cast<float>(numberOf(tree, headCircumferenceKey, Defaults::defaultHeadCircumference)));
    set.getIntertragusDistanceValue().set(
        static_cast<float>(numberOf(tree, intertragusDistanceKey, Defaults::defaultIntertragusDistance)));
    const juce::var unit = valueOf(tree, unitChoiceKey);
    const bool metric = unit.isVoid() ? set.getUnitChoiceValue().get() == core::Unit::Metric : unit.toString() == metricText;
    set.getUnitChoiceValue().set(metric ? core::Unit::Metric : core::Unit::Imperial);
    set.getLatencyValue().set(latencyOf(tree));
    set.getTrackerSettingsValue().set(trackerSettingsOf(tree));
    if (!readable) {
        if (text.trim().isNotEmpty()) {
            keepAside(file);
        }
        save(set);
    }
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
    tree.appendChild(treeOf(set.getTrackerSettingsValue().get()), nullptr);
    // Entries the set does not hold (the release-service settings) are written back as they were.
    const std::unique_ptr<juce::XmlElement> previousXml = parseOutsideXml(file.loadFileAsString());
    const juce::ValueTree previous = previousXml != nullptr ? juce::ValueTree::fromXml(*previousXml) : juce::ValueTree();
    for (const auto& child : previous) {
        if (!tree.getChildWithName(child.getType()).isValid()) {
            tree.appendChild(child.createCopy(), nullptr);
        }
    }
    // replaceWithText writes a temporary file and renames it over the target.
    file.replaceWithText(tree.toXmlString(), false, false, "\r\n");
}

} // namespace quolt::mirova
