#pragma once

#include "core/IOscReceiver.h"
#include "core/IValues.h"
#include "core/Values.h"

#include <memory>

namespace quolt::mirova {

// The head-tracking group owned by the processor: connection state (initially 0), the manual yaw
// parameter, the current head rotation (initially straight ahead) and the OSC receiver.
// Message-thread objects.
class HeadTracking {
public:
    HeadTracking(std::unique_ptr<core::IIntParameter> yawParameter, std::unique_ptr<core::IOscReceiver> receiver);

    core::IIntValue& getConnectionStateValue() { return connectionState; }
    core::IIntParameter& getYawParameter() { return *yawParameter; }
    core::IYprValue& getHeadRotationValue() { return headRotation; }
    core::IOscReceiver& getOscReceiver() { return *receiver; }

private:
    IntValue connectionState{0};
    std::unique_ptr<core::IIntParameter> yawParameter;
    core::YprValue headRotation;
    std::unique_ptr<core::IOscReceiver> receiver;
};

} // namespace quolt::mirova
