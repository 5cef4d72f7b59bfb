// Preferences files through the load path of an instance (the synchronizer loads an existing file)
// and through the release-service settings, which read the same file. Whatever the file, the
// values loaded are usable: finite sizes, a latency of the choices, a tracker port and smoothing in
// their ranges.

#include "core/PersistentPropertySet.h"
#include "core/tests/TestFactory.h"
#include "services/PreferenceHandler.h"
#include "services/UpdateSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace quolt::mirova;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// One folder per process, emptied for each input (a damaged file is kept aside beside it) and
// removed when the run ends normally.
juce::File preferencesFile()
{
    static const juce::File folder = [] {
        static const juce::File f = juce::File(juce::File("/dev/shm").isDirectory() ? "/dev/shm" : "/tmp")
                                        .getChildFile("veska-fuzz-preferences-" + juce::String(::getpid()));
        std::atexit([] { f.deleteRecursively(); });
        return f;
    }();
    folder.deleteRecursively();
    folder.createDirectory();
    return folder.getChildFile(PreferenceHandler::fileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const core::test::TestFactory factory;
    const juce::File file = preferencesFile();
    file.replaceWithData(data, size);

    UpdateSettings::load(file);
    PreferenceHandler handler(file);
    core::PersistentPropertySet set(factory);
    core::PreferenceSynchronizer sync(set, handler);
    for (const float size : {set.getScaleFactorValue().get(), set.getHeadCircumferenceValue().get(),
                             set.getIntertragusDistanceValue().get()})
        require(std::isfinite(size));
    const int latency = set.getLatencyValue().get();
    require(std::any_of(std::begin(engine::latencyChoices), std::end(engine::latencyChoices),
                        [&](unsigned long choice) { return static_cast<int>(choice) == latency; }));
    const auto& tracker = set.getTrackerSettingsValue().get();
    require(tracker.opentrackPort > 0 && tracker.opentrackPort <= 65535);
    require(tracker.smoothingMs >= 0 && tracker.smoothingMs <= core::TrackerSettings::maximumSmoothingMs);
    return 0;
}
