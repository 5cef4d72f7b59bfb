// Writes the preferences fuzz target's starting corpus into <dir>/preferences: the file an instance
// writes with its defaults, and one with every value and tracker option changed.

#include "core/PersistentPropertySet.h"
#include "core/tests/TestFactory.h"
#include "services/PreferenceHandler.h"

int main(int argc, char** argv)
{
    using namespace quolt::mirova;
    const juce::File folder = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile(argc > 1 ? argv[1] : "fuzz-corpus")
                                  .getChildFile("preferences");
    folder.createDirectory();
    const core::test::TestFactory factory;
    {
        PreferenceHandler handler(folder.getChildFile("default.xml"));
        core::PersistentPropertySet set(factory);
        core::PreferenceSynchronizer sync(set, handler);
    }
    PreferenceHandler handler(folder.getChildFile("changed.xml"));
    core::PersistentPropertySet set(factory);
    core::PreferenceSynchronizer sync(set, handler);
    set.getScaleFactorValue().set(1.5f);
    set.getItdScaleFactorValue().set(93);
    set.getUnitChoiceValue().set(core::Unit::Imperial);
    set.getLatencyValue().set(128);
    core::TrackerSettings tracker;
    tracker.opentrackEnabled = true;
    tracker.opentrackPort = 5005;
    tracker.midiDevice = "Head Tracker MIDI 1";
    tracker.invertPitch = true;
    tracker.smoothingMs = 40;
    tracker.custom = {"/head/q", core::CustomTrackerAddress::Layout::Xyzw, core::CustomTrackerAddress::Unit::Radians,
                      core::AxisPreset::AdmOsc};
    set.getTrackerSettingsValue().set(tracker);
    return 0;
}
