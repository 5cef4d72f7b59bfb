#include "core/HeadTrackingSynchronizers.h"


namespace quolt::mirova::core {

HeadTrackingParameterSynchronizer::HeadTrackingParameterSynchronizer(IIntParameter& yaw_, IYprValue& headRotation_,
                                                                     IIntValue& connectionState_)
    : yaw(yaw_), headRotation(headRotation_), connectionState(connectionState_)
{
    yaw.addListener(this);
}

HeadTrackingParameterSynchronizer::~HeadTrackingParameterSynchronizer() { yaw.removeListener(this); }

void HeadTrackingParameterSynchronizer::valueChanged(int newYaw)
{
    if (connectionState.get() == messageReceived) {
        return;
    }
    headRotation.set(static_cast<float>(newYaw), 0.0f, 0.0f);
}

HeadTrackingParameterResetSynchronizer::HeadTrackingParameterResetSynchronizer(IIntParameter& yaw_,
                                                                               IYprValue& headRotation_,
                                                                               IIntValue& connectionState_)
    : yaw(yaw_), headRotation(headRotation_), connectionState(connectionState_), previousState(connectionState_.get())
{
    connectionState.addListener(this);
}

HeadTrackingParameterResetSynchronizer::~HeadTrackingParameterResetSynchronizer()
{
    connectionState.removeListener(this);
}

void HeadTrackingParameterResetSynchronizer::valueChanged(int state)
{
    if (state != messageReceived && previousState == messageReceived) {
        headRotation.set(static_cast<float>(yaw.get()), 0.0f, 0.0f);
    }
    previousState = state;
}

} // namespace quolt::mirova::core
