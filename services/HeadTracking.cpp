#include "services/HeadTracking.h"

#include <utility>

namespace quolt::mirova {

HeadTracking::HeadTracking(std::unique_ptr<core::IIntParameter> yawParameter_, std::unique_ptr<IMidiTrackerDevice> midi,
                           core::TrackerSettingsValue& settings_)
    : settings(settings_), yawParameter(std::move(yawParameter_)), inputs(tracker, std::move(midi))
{
    inputs.applySettings(settings.get());
    settings.addListener(this);
}

HeadTracking::~HeadTracking() { settings.removeListener(this); }

} // namespace quolt::mirova
