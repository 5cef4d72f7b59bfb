#pragma once

#include "core/IServices.h"
#include "core/IValues.h"

#include <memory>

namespace quolt::mirova::core {

class IFactory;

// Connection state of head tracking (kept by HeadTracker).
enum ConnectionState : int {
    portAvailable = 0,   // inputs ready, no tracker heard within the time-out
    messageReceived = 1, // tracking: a valid orientation arrived within the time-out, or an idle tracker
    portBlocked = 2,     // an input that is on cannot bind its port or open its device
};

// The manual yaw drives the rotation while no tracker is sending.
class HeadTrackingParameterSynchronizer final : public ISynchronizer, public IIntValue::Listener {
public:
    HeadTrackingParameterSynchronizer(IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState);
    ~HeadTrackingParameterSynchronizer() override;

    void valueChanged(int yaw) override;

private:
    IIntParameter& yaw;
    IYprValue& headRotation;
    IIntValue& connectionState;
};

// When tracking stops, the rotation returns to the manual yaw.
class HeadTrackingParameterResetSynchronizer final : public ISynchronizer, public IIntValue::Listener {
public:
    HeadTrackingParameterResetSynchronizer(IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState);
    ~HeadTrackingParameterResetSynchronizer() override;

    void valueChanged(int state) override;

private:
    IIntParameter& yaw;
    IYprValue& headRotation;
    IIntValue& connectionState;
    int previousState;
};

} // namespace quolt::mirova::core
