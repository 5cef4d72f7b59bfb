#pragma once

#include "core/IWidgets.h"
#include "core/ListenerList.h"

#include <string>
#include <utility>
#include <vector>

// Widget fakes that record what presenters do to them and let a test act as the user. They keep
// the adapters' rules: a presenter's slider write reports back only later, from the message loop
// (deliver()), and only when it changed the control; like the toolkit's asynchronous update,
// several writes before then report once, with the control's value at that time.

namespace quolt::mirova::core::test {

class RecordingShowable final : public IShowable {
public:
    void setVisibility(bool visible_) override { visible.push_back(visible_); }

    std::vector<bool> visible;
};

class RecordingSlider final : public IValueField {
public:
    float get() const override { return value; }
    void set(float v) override
    {
        if (v != value) {
            pending = true;
        }
        value = v;
    }
    void setRange(float lo, float hi) override { range = {lo, hi}; }
    void setEnabled(bool e) override { enabled = e; }
    void setUnit(const std::string& u) override { unit = u; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }

    void userSets(float v)
    {
        value = v;
        listeners.call([v](Listener& l) { l.sliderValueChanged(v); });
    }
    void deliver()
    {
        while (pending) {
            pending = false;
            const float v = value;
            listeners.call([v](Listener& l) { l.sliderValueChanged(v); });
        }
    }

    float value = 0.0f;
    std::pair<float, float> range{0.0f, 0.0f};
    bool enabled = true;
    std::string unit;
    bool pending = false;
    ListenerList<Listener> listeners;
};

class RecordingTextButton final : public ITextButton {
public:
    void addListener(IButton::Listener* l) override { listeners.add(l); }
    void removeListener(IButton::Listener* l) override { listeners.remove(l); }
    ButtonState getState() const override { return state; }
    void setState(ButtonState s) override { state = s; }
    void setEnabled(bool e) override { enabled = e; }
    void setText(const std::string& t) override { text = t; }

    void click()
    {
        listeners.call([](IButton::Listener& l) { l.buttonClicked(); });
    }

    ButtonState state = ButtonState::Normal;
    bool enabled = true;
    std::string text;
    ListenerList<IButton::Listener> listeners;
};

class RecordingToggle final : public IToggleButton {
public:
    void setToggleState(bool on_) override { on = on_; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }

    // A click flips the toggle and reports the state after it.
    void click()
    {
        on = !on;
        const bool now = on;
        listeners.call([now](Listener& l) { l.buttonToggled(now); });
    }

    bool on = false;
    ListenerList<Listener> listeners;
};

class RecordingLabel final : public ILabel {
public:
    void setText(const std::string& t) override { text = t; }
    void setVisibility(bool v) override { visible = v; }

    std::string text;
    bool visible = true;
};

class RecordingTextEditor final : public ITextEditor {
public:
    std::string getText() const override { return text; }
    void setText(const std::string& t) override
    {
        text = t;
        written.push_back(t);
    }
    void clear() override { text.clear(); }
    void setEnabled(bool e) override { enabled = e; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }

    // The user types the text and presses Return.
    void commit(const std::string& t)
    {
        text = t;
        listeners.call([&t](Listener& l) { l.textFinalized(t); });
    }

    std::string text;
    std::vector<std::string> written;
    bool enabled = true;
    ListenerList<Listener> listeners;
};

class RecordingLight final : public ITernaryLight {
public:
    void setState(unsigned long s) override { state = s; }
    void setHelpText(const std::string& t) override { helpText = t; }

    unsigned long state = 99;
    std::string helpText;
};

} // namespace quolt::mirova::core::test
