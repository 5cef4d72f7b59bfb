#pragma once

#include "core/IOscReceiver.h"
#include "core/IServices.h"
#include "core/IValues.h"

#include <memory>

namespace quolt::mirova::core {

class IFactory;

// Connection state of head tracking.
enum ConnectionState : int {
    portAvailable = 0,   // bound, no valid message within the time-out
    messageReceived = 1, // a valid rotation arrived within the time-out
    portBlocked = 2,     // binding the port failed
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

// Tracked rotations drive the rotation and hold the connection state at "message received" until
// 5 s pass without a valid message.
class HeadTrackingOscSynchronizer final : public ISynchronizer, public IOscReceiver::Listener {
public:
    static constexpr int timeoutMs = 5000;

    HeadTrackingOscSynchronizer(IOscReceiver& receiver, IYprValue& headRotation, IIntValue& connectionState,
                                const IFactory& factory);
    ~HeadTrackingOscSynchronizer() override;

    void headRotationChanged(float yaw, float pitch, float roll) override;

private:
    IOscReceiver& receiver;
    IYprValue& headRotation;
    IIntValue& connectionState;
    std::unique_ptr<IDelayedAction> timeout;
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
