#pragma once

#include "core/IWidgets.h"
#include "core/ListenerList.h"
#include "vellUI/QH40Component.h"
#include "vellUI/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// Adapters from the toolkit's JUCE widgets to the control layer's widget interfaces. Each wraps a
// widget it does not own (the widget must outlive it) and sets state without calling the widget's
// own listeners, except where the interface says otherwise. Message thread only.
namespace quolt::mirova {

// Any JUCE component as a positionable parent whose direct children are addressed by name.
class Component final : public core::IComponent {
public:
    explicit Component(juce::Component& component_) : component(component_) {}
    void setX(int x) override { component.setTopLeftPosition(x, component.getY()); }
    void setY(int y) override { component.setTopLeftPosition(component.getX(), y); }
    int getX() override { return component.getX(); }
    int getY() override { return component.getY(); }
    void setEnabled(bool enabled) override { component.setEnabled(enabled); }
    // Throw std::runtime_error("No such component") when no direct child has that name.
    int getExplicitFocusOrder(const std::string& childName) override;
    void setExplicitFocusOrder(const std::string& childName, int order) override;
    void setComponentTitle(const std::string& childName, const std::string& title) override;

private:
    juce::Component& child(const std::string& name) const;

    juce::Component& component;
};

// Shows or hides one component; View and Showable differ only in what they wrap (a whole view or a
// single widget).
class Showable : public core::IShowable {
public:
    explicit Showable(juce::Component& component_) : component(component_) {}
    void setVisibility(bool visible) override { component.setVisible(visible); }

private:
    juce::Component& component;
};

class View final : public Showable {
public:
    using Showable::Showable;
};

// What the button adapters share: clicks and normal/over/down changes forwarded, the state set.
template <typename Interface>
class ButtonEvents : public Interface, private juce::Button::Listener {
public:
    using Listener = typename Interface::Listener;

    explicit ButtonEvents(juce::Button& button_) : button(button_) { button.addListener(this); }
    ~ButtonEvents() override { button.removeListener(this); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    core::ButtonState getState() const override;
    void setState(core::ButtonState state) override;

protected:
    juce::Button& button;

private:
    void buttonClicked(juce::Button*) override { listeners.call([](Listener& l) { l.buttonClicked(); }); }
    void buttonStateChanged(juce::Button*) override
    {
        const auto state = getState();
        listeners.call([state](Listener& l) { l.buttonStateChanged(state); });
    }

    core::ListenerList<Listener> listeners;
};

class Button final : public ButtonEvents<core::IButton>, public core::IShowable {
public:
    using ButtonEvents::ButtonEvents;
    void setVisibility(bool visible) override { button.setVisible(visible); }
};

class TextButton final : public ButtonEvents<core::ITextButton> {
public:
    using ButtonEvents::ButtonEvents;
    void setEnabled(bool enabled) override { button.setEnabled(enabled); }
    // Repaints only when the text differs.
    void setText(const std::string& text) override;
};

class ToggleButton final : public core::IToggleButton, private juce::Button::Listener {
public:
    using Listener = core::IToggleButton::Listener;

    explicit ToggleButton(juce::Button& button);
    ~ToggleButton() override;
    void setToggleState(bool on) override { button.setToggleState(on, juce::dontSendNotification); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void buttonClicked(juce::Button*) override;
    void buttonStateChanged(juce::Button*) override {}

    juce::Button& button;
    core::ListenerList<Listener> listeners;
};

// Reports left and right mouse-ups inside the component separately.
class MomentaryButton final : public core::IMomentaryButton, private juce::MouseListener {
public:
    using Listener = core::IMomentaryButton::Listener;

    explicit MomentaryButton(juce::Component& component);
    ~MomentaryButton() override;
    void setEnabled(bool enabled) override { component.setEnabled(enabled); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void mouseUp(const juce::MouseEvent& event) override;

    juce::Component& component;
    core::ListenerList<Listener> listeners;
};

class Clickable final : public core::IClickable, private juce::MouseListener {
public:
    using Listener = core::IClickable::Listener;

    // When clicked() is reported: on mouse-down, on mouse-up, or on both.
    enum class Trigger { down = 0, up = 1, downAndUp = 2 };

    Clickable(juce::Component& component, Trigger trigger);
    ~Clickable() override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    juce::Component& component;
    Trigger trigger;
    core::ListenerList<Listener> listeners;
};

class TernaryButton final : public core::ITernaryButton, private vellUI::TernaryButton::Listener {
public:
    using Listener = core::ITernaryButton::Listener;

    explicit TernaryButton(vellUI::TernaryButton& button);
    ~TernaryButton() override;
    void setEnabled(bool enabled) override { button.setEnabled(enabled); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    void setState(engine::ChannelState state) override;

private:
    void ternaryStateChanged(vellUI::TernaryButton::State state) override;

    vellUI::TernaryButton& button;
    core::ListenerList<Listener> listeners;
};

class TernaryLight final : public core::ITernaryLight {
public:
    explicit TernaryLight(vellUI::TernaryLight& light_) : light(light_) {}
    void setState(unsigned long state) override { light.setState(state); }
    void setHelpText(const std::string& text) override { light.setHelpText(juce::String(text)); }

private:
    vellUI::TernaryLight& light;
};

// What the slider adapters share; set() reports the change later, from the message loop, as the
// interface asks.
template <typename Interface, typename Widget>
class SliderEvents : public Interface, private juce::Slider::Listener {
public:
    using Listener = typename Interface::Listener;

    explicit SliderEvents(Widget& slider_) : slider(slider_) { slider.addListener(this); }
    ~SliderEvents() override { slider.removeListener(this); }
    float get() const override { return static_cast<float>(slider.getValue()); }
    void set(float value) override { slider.setValue(value, juce::sendNotificationAsync); }
    void setRange(float minimum, float maximum) override { slider.setRange(minimum, maximum); }
    void setEnabled(bool enabled) override { slider.setEnabled(enabled); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

protected:
    Widget& slider;

private:
    void sliderValueChanged(juce::Slider*) override
    {
        const float value = get();
        listeners.call([value](Listener& l) { l.sliderValueChanged(value); });
    }

    core::ListenerList<Listener> listeners;
};

class Slider final : public SliderEvents<core::ISlider, juce::Slider>, public core::IShowable {
public:
    using SliderEvents::SliderEvents;
    void setVisibility(bool visible) override { slider.setVisible(visible); }
};

class ValueField final : public SliderEvents<core::IValueField, vellUI::ValueField> {
public:
    using SliderEvents::SliderEvents;
    // Replaces the unit text and shows the value again.
    void setUnit(const std::string& unit) override { slider.setUnit(unit); }
};

class DropDownMenu final : public core::IDropDownMenu, private juce::ComboBox::Listener {
public:
    using Listener = core::IDropDownMenu::Listener;

    explicit DropDownMenu(juce::ComboBox& menu);
    ~DropDownMenu() override;
    void setItems(const std::vector<std::string>& items) override;
    void setSelectedIndex(unsigned long index) override;
    // By zero-based item index.
    void setItemEnabled(unsigned long index, bool enabled) override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void comboBoxChanged(juce::ComboBox*) override;

    juce::ComboBox& menu;
    core::ListenerList<Listener> listeners;
};

class Label final : public core::ILabel {
public:
    explicit Label(juce::Label& label_) : label(label_) {}
    void setText(const std::string& text) override { label.setText(text, juce::dontSendNotification); }
    void setVisibility(bool visible) override { label.setVisible(visible); }

private:
    juce::Label& label;
};

class MultilineText final : public core::ILabel {
public:
    explicit MultilineText(vellUI::MultilineText& text_) : text(text_) {}
    void setText(const std::string& newText) override { text.setText(newText); }
    void setVisibility(bool visible) override { text.setVisible(visible); }

private:
    vellUI::MultilineText& text;
};

// setText() reports the change later, from the message loop.
class TextEditor final : public core::ITextEditor, private juce::TextEditor::Listener {
public:
    using Listener = core::ITextEditor::Listener;

    explicit TextEditor(juce::TextEditor& editor);
    ~TextEditor() override;
    std::string getText() const override { return editor.getText().toStdString(); }
    void setText(const std::string& text) override { editor.setText(text, true); }
    void clear() override { editor.clear(); }
    void setEnabled(bool enabled) override { editor.setEnabled(enabled); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    juce::TextEditor& editor;
    core::ListenerList<Listener> listeners;
};

// Positions equal to the shown ones are not passed on, so a resting meter is not repainted.
class Meter final : public core::IMeter {
public:
    explicit Meter(vellUI::Meter& meter_) : meter(meter_) {}
    float getBar() const override { return meter.getBar(); }
    void setBar(float value) override { setBarAndIndicator(value, meter.getIndicator()); }
    float getIndicator() const override { return meter.getIndicator(); }
    void setIndicator(float value) override { setBarAndIndicator(meter.getBar(), value); }
    void setBarAndIndicator(float bar, float indicator) override
    {
        if (bar != meter.getBar() || indicator != meter.getIndicator()) {
            meter.setBarAndIndicator(bar, indicator);
        }
    }
    void showWarningColor(bool warning) override { meter.showWarningColor(warning); }

private:
    vellUI::Meter& meter;
};

// The dummy head: its factor shown without echo, the user's changes passed on.
class QH40 final : public core::IQH40, private vellUI::QH40Component::Listener {
public:
    using Listener = core::IQH40::Listener;

    explicit QH40(vellUI::QH40Component& head_) : head(head_) { head.addListener(this); }
    ~QH40() override { head.removeListener(this); }
    void set(int value) override { head.setValue(value); }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    void valueChanged(int value) override { listeners.call([value](Listener& l) { l.itdValueChanged(value); }); }

    vellUI::QH40Component& head;
    core::ListenerList<Listener> listeners;
};

} // namespace quolt::mirova
