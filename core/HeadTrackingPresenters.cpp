#include "core/HeadTrackingPresenters.h"

#include "core/Constants.h"
#include "core/HeadTrackingSynchronizers.h"

#include <stdexcept>

namespace quolt::mirova::core {

namespace HT = Constants::HeadTracking;

HeadTrackingPortPresenter::HeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field_, IOscReceiver& receiver_)
    : field(std::move(field_)), receiver(receiver_)
{
    field->setText(std::to_string(receiver.getPort()));
    field->addListener(this);
}

HeadTrackingPortPresenter::~HeadTrackingPortPresenter() { field->removeListener(this); }

std::optional<unsigned long> HeadTrackingPortPresenter::parsePort(const std::string& text)
{
    if (text.empty()) {
        return HT::defaultPort;
    }
    unsigned long port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Saturates, so that any length of digits stays in range.
        port = port > HT::maximumPort ? port : port * 10 + static_cast<unsigned long>(c - '0');
    }
    return port > HT::maximumPort ? HT::maximumPort : port;
}

void HeadTrackingPortPresenter::textFinalized(const std::string& text)
{
    const auto port = parsePort(text);
    if (!port) {
        // Only digits can be typed; anything else keeps the current port.
        field->setText(std::to_string(receiver.getPort()));
        return;
    }
    if (text.empty() || *port == HT::maximumPort) {
        field->setText(std::to_string(*port));
    }
    if (*port == receiver.getPort()) {
        return;
    }
    receiver.setPort(*port);
    receiver.connect();
}

HeadTrackingConnectionStatePresenter::HeadTrackingConnectionStatePresenter(std::unique_ptr<ITernaryLight> light_,
                                                                           IIntValue& connectionState_,
                                                                           IPinger& pinger_,
                                                                           std::function<std::string()> status_)
    : light(std::move(light_)), connectionState(connectionState_), pinger(pinger_), status(std::move(status_))
{
    connectionState.addListener(this);
    valueChanged(connectionState.get());
    pinger.addListener(this);
}

HeadTrackingConnectionStatePresenter::~HeadTrackingConnectionStatePresenter()
{
    pinger.removeListener(this);
    connectionState.removeListener(this);
}

void HeadTrackingConnectionStatePresenter::valueChanged(int state)
{
    switch (state) {
    case portAvailable: stateText = "port available"; break;
    case messageReceived: stateText = "valid message received"; break;
    case portBlocked: stateText = "port blocked"; break;
    default: throw std::runtime_error("invalid connection state");
    }
    light->setState(static_cast<unsigned long>(state));
    pinged();
}

void HeadTrackingConnectionStatePresenter::pinged()
{
    std::string text = stateText;
    if (status)
        text.append("\n").append(status());
    if (text != helpText) {
        helpText = std::move(text);
        light->setHelpText(helpText);
    }
}

HeadTrackingKnobVisibilityPresenter::HeadTrackingKnobVisibilityPresenter(std::unique_ptr<IShowable> manualKnob_,
                                                                         std::unique_ptr<IShowable> trackedKnob_,
                                                                         IIntValue& connectionState_)
    : manualKnob(std::move(manualKnob_)), trackedKnob(std::move(trackedKnob_)), connectionState(connectionState_)
{
    connectionState.addListener(this);
    valueChanged(connectionState.get());
}

HeadTrackingKnobVisibilityPresenter::~HeadTrackingKnobVisibilityPresenter() { connectionState.removeListener(this); }

void HeadTrackingKnobVisibilityPresenter::valueChanged(int state)
{
    manualKnob->setVisibility(state != messageReceived);
    trackedKnob->setVisibility(state == messageReceived);
}

HeadTrackingOscKnobPresenter::HeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob_,
                                                           IYprValue& headRotation_)
    : trackedKnob(std::move(trackedKnob_)), headRotation(headRotation_)
{
    headRotation.addListener(this);
    trackedKnob->set(headRotation.get().yaw);
}

HeadTrackingOscKnobPresenter::~HeadTrackingOscKnobPresenter() { headRotation.removeListener(this); }

void HeadTrackingOscKnobPresenter::valueChanged(float yaw, float, float) { trackedKnob->set(yaw); }

} // namespace quolt::mirova::core
