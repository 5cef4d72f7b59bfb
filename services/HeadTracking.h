#pragma once

#include "core/HeadTracker.h"
#include "core/IValues.h"
#include "core/PersistentPropertySet.h"
#include "core/Values.h"
#include "services/TrackerInputs.h"

#include <memory>

namespace quolt::mirova {

// The head-tracking group owned by the processor: connection state (initially 0), the manual yaw
// parameter, the current head rotation (initially straight ahead), the head tracker and its
// inputs, which follow the tracker settings of the preferences from construction on (so a session
// tracks with its editor closed). Message-thread objects.
class HeadTracking final : private core::TrackerSettingsValue::Listener {
public:
    HeadTracking(std::unique_ptr<core::IIntParameter> yawParameter, std::unique_ptr<IMidiTrackerDevice> midi,
                 core::TrackerSettingsValue& settings);
    ~HeadTracking() override;

    core::IIntValue& getConnectionStateValue() { return connectionState; }
    core::IIntParameter& getYawParameter() { return *yawParameter; }
    core::IYprValue& getHeadRotationValue() { return headRotation; }
    core::IOscReceiver& getOscReceiver() { return inputs; }
    core::HeadTracker& getTracker() { return tracker; }
    TrackerInputs& getInputs() { return inputs; }

private:
    void valueChanged(const core::TrackerSettings& newSettings) override { inputs.applySettings(newSettings); }

    core::TrackerSettingsValue& settings;
    // Written by the head tracker on the message thread, read where the manual yaw changes (host
    // automation runs on the audio thread).
    AtomicIntValue connectionState{0};
    std::unique_ptr<core::IIntParameter> yawParameter;
    core::YprValue headRotation;
    core::HeadTracker tracker{headRotation, connectionState};
    TrackerInputs inputs;
};

} // namespace quolt::mirova
