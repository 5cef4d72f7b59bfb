#pragma once

#include "core/IOscReceiver.h"
#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quolt::mirova::core {

// The port text field. Shows the port the plug-in has bound; binds again when the user commits a
// different port (the head tracker's connection state tells whether binding worked).
class HeadTrackingPortPresenter final : public IPresenter, public ITextEditor::Listener {
public:
    HeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field, IOscReceiver& receiver);
    ~HeadTrackingPortPresenter() override;

    void textChanged(const std::string&) override {}
    void textFinalized(const std::string& text) override;

    // The port a committed text asks for: empty gives the default port, larger numbers the
    // maximum port; none when the text is not a decimal number.
    static std::optional<unsigned long> parsePort(const std::string& text);

private:
    std::unique_ptr<ITextEditor> field;
    IOscReceiver& receiver;
};

// The status light: grey, green or red per connection state. Its help text names the state and
// then the head tracker's status (what is bound or blocked, the input heard, its rate, the time
// since its last message), refreshed on every ping.
class HeadTrackingConnectionStatePresenter final : public IPresenter,
                                                   public IIntValue::Listener,
                                                   public IPinger::Listener {
public:
    HeadTrackingConnectionStatePresenter(std::unique_ptr<ITernaryLight> light, IIntValue& connectionState,
                                         IPinger& pinger, std::function<std::string()> status);
    ~HeadTrackingConnectionStatePresenter() override;

    // Throws std::runtime_error "invalid connection state" for a state outside 0 to 2.
    void valueChanged(int state) override;
    void pinged() override;

private:
    std::unique_ptr<ITernaryLight> light;
    IIntValue& connectionState;
    IPinger& pinger;
    std::function<std::string()> status;
    const char* stateText = "";
    std::string helpText;
};

// The manual yaw knob while no tracker is sending, the tracked-yaw knob while one is.
class HeadTrackingKnobVisibilityPresenter final : public IPresenter, public IIntValue::Listener {
public:
    HeadTrackingKnobVisibilityPresenter(std::unique_ptr<IShowable> manualKnob, std::unique_ptr<IShowable> trackedKnob,
                                        IIntValue& connectionState);
    ~HeadTrackingKnobVisibilityPresenter() override;

    void valueChanged(int state) override;

private:
    std::unique_ptr<IShowable> manualKnob;
    std::unique_ptr<IShowable> trackedKnob;
    IIntValue& connectionState;
};

// The tracked-yaw knob follows the head rotation's yaw.
class HeadTrackingOscKnobPresenter final : public IPresenter, public IYprValue::Listener {
public:
    HeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob, IYprValue& headRotation);
    ~HeadTrackingOscKnobPresenter() override;

    void valueChanged(float yaw, float pitch, float roll) override;

private:
    std::unique_ptr<ISlider> trackedKnob;
    IYprValue& headRotation;
};

} // namespace quolt::mirova::core
