#pragma once

#include "core/IValues.h"
#include "core/IWidgets.h"
#include "core/ListenerList.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Recording stand-ins for the widget adapters (and a plain choice value). They keep the adapters' rules on what a write
// reports back: setState of buttons reports at once when the state differs, everything else is
// silent. User actions are the methods without an interface counterpart (click, choose, ...).

namespace quolt::mirova::core::test {

// A fake for a presenter to own, and a pointer for the test to watch it through.
template <typename T>
std::pair<std::unique_ptr<T>, T*> makeFake()
{
    auto fake = std::make_unique<T>();
    T* view = fake.get();
    return {std::move(fake), view};
}

struct FakeShowable : IShowable {
    void setVisibility(bool v) override { visible = v; }
    std::optional<bool> visible;
};

struct FakeEnableable : IEnableable {
    void setEnabled(bool e) override { enabled = e; }
    std::optional<bool> enabled;
};

struct FakeLabel : ILabel {
    void setText(const std::string& t) override { text = t; }
    void setVisibility(bool v) override { visible = v; }
    std::string text;
    std::optional<bool> visible;
};

// A container with named children that carry a focus order and an accessible title.
struct FakeComponent : IComponent {
    struct Child {
        int focusOrder = 0;
        std::string title;
    };
    void setX(int v) override { x = v; }
    void setY(int v) override { y = v; }
    int getX() override { return x; }
    int getY() override { return y; }
    void setEnabled(bool e) override { enabled = e; }
    int getExplicitFocusOrder(const std::string& name) override { return child(name).focusOrder; }
    void setExplicitFocusOrder(const std::string& name, int order) override { child(name).focusOrder = order; }
    void setComponentTitle(const std::string& name, const std::string& title) override { child(name).title = title; }
    Child& child(const std::string& name)
    {
        auto found = children.find(name);
        if (found == children.end()) {
            throw std::runtime_error("No such component");
        }
        return found->second;
    }
    int x = 0;
    int y = 0;
    std::optional<bool> enabled;
    std::map<std::string, Child> children;
};

struct FakeButton : IButton {
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    ButtonState getState() const override { return state; }
    void setState(ButtonState s) override
    {
        ++stateWrites;
        change(s);
    }
    // User actions.
    void click()
    {
        listeners.call([](Listener& l) { l.buttonClicked(); });
    }
    void change(ButtonState s)
    {
        if (s != state) {
            state = s;
            listeners.call([s](Listener& l) { l.buttonStateChanged(s); });
        }
    }
    ButtonState state = ButtonState::Normal;
    int stateWrites = 0;
    ListenerList<Listener> listeners;
};

struct FakeToggleButton : IToggleButton {
    void setToggleState(bool on) override { toggled = on; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void click()
    {
        toggled = !toggled;
        listeners.call([this](Listener& l) { l.buttonToggled(toggled); });
    }
    bool toggled = false;
    ListenerList<Listener> listeners;
};

struct FakeMomentaryButton : IMomentaryButton {
    void setEnabled(bool e) override { enabled = e; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void leftClick()
    {
        listeners.call([](Listener& l) { l.buttonLeftClicked(); });
    }
    void rightClick()
    {
        listeners.call([](Listener& l) { l.buttonRightClicked(); });
    }
    std::optional<bool> enabled;
    ListenerList<Listener> listeners;
};

struct FakeTernaryButton : ITernaryButton {
    void setEnabled(bool e) override { enabled = e; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void setState(engine::ChannelState s) override { choose(s); }
    // The user picks a state (the same report as a differing setState).
    void choose(engine::ChannelState s)
    {
        if (s != state) {
            state = s;
            listeners.call([s](Listener& l) { l.ternaryStateChanged(s); });
        }
    }
    engine::ChannelState state = engine::ChannelState::Active;
    std::optional<bool> enabled;
    ListenerList<Listener> listeners;
};

struct FakeSlider : IValueField {
    float get() const override { return value; }
    void set(float v) override { value = v; }
    void setRange(float lo, float hi) override { range = {lo, hi}; }
    void setEnabled(bool e) override { enabled = e; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void setUnit(const std::string& u) override { unit = u; }
    void drag(float v)
    {
        value = v;
        listeners.call([v](Listener& l) { l.sliderValueChanged(v); });
    }
    float value = 0.0f;
    std::pair<float, float> range{0.0f, 1.0f};
    std::optional<bool> enabled;
    std::string unit;
    ListenerList<Listener> listeners;
};

struct FakeDropDownMenu : IDropDownMenu {
    void setItemEnabled(unsigned long index, bool e) override { itemEnabled[index] = e; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void select(unsigned long index)
    {
        listeners.call([index](Listener& l) { l.selectionChanged(index); });
    }
    std::map<unsigned long, bool> itemEnabled;
    ListenerList<Listener> listeners;
};

// Range 0 to 1: the bar is clamped to it, the indicator only limited to the maximum.
struct FakeMeter : IMeter {
    float getBar() const override { return bar; }
    void setBar(float v) override { bar = std::min(std::max(v, 0.0f), 1.0f); }
    float getIndicator() const override { return indicator; }
    void setIndicator(float v) override { indicator = std::min(v, 1.0f); }
    void setBarAndIndicator(float b, float i) override
    {
        setBar(b);
        setIndicator(i);
    }
    void showWarningColor(bool w) override { warning = w; }
    float bar = 0.0f;
    float indicator = 0.0f;
    bool warning = false;
};

struct FakeClickable : IClickable {
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void click()
    {
        listeners.call([](Listener& l) { l.clicked(); });
    }
    ListenerList<Listener> listeners;
};

// A plain choice value (host parameters in the editor): notifies on change, on the writing thread.
template <typename T>
struct TestChoiceValue : IChoiceValue<T> {
    using Listener = typename IChoiceValue<T>::Listener;
    explicit TestChoiceValue(T initial = T{}, unsigned long choices = 3) : value(initial), count(choices) {}
    void set(T v) override
    {
        if (v != value) {
            value = v;
            listeners.call([v](Listener& l) { l.valueChanged(v); });
        }
    }
    T get() const override { return value; }
    unsigned long size() const override { return count; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    T value;
    unsigned long count;
    ListenerList<Listener> listeners;
};

struct FakePinger : IPinger {
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void ping()
    {
        listeners.call([](Listener& l) { l.pinged(); });
    }
    ListenerList<Listener> listeners;
};

} // namespace quolt::mirova::core::test
