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

// Recording stand-ins for the widget adapters, and a plain choice value. They keep the adapters'
// rules on what a write reports back: setState of buttons reports at once when the state differs,
// everything else is silent. User actions are the methods without an interface counterpart (click, choose, ...).

namespace quolt::mirova::core::test {

// The listener registration every observable fake shares; report() calls the listeners.
template <typename Interface>
struct Listened : Interface {
    using Listener = typename Interface::Listener;
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    template <typename Call>
    void report(Call&& call)
    {
        listeners.call(std::forward<Call>(call));
    }
    ListenerList<Listener> listeners;
};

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

struct FakeButton : Listened<IButton> {
    ButtonState getState() const override { return state; }
    void setState(ButtonState s) override
    {
        ++stateWrites;
        change(s);
    }
    // User actions.
    void click()
    {
        report([](Listener& l) { l.buttonClicked(); });
    }
    void change(ButtonState s)
    {
        if (s != state) {
            state = s;
            report([s](Listener& l) { l.buttonStateChanged(s); });
        }
    }
    ButtonState state = ButtonState::Normal;
    int stateWrites = 0;
};

struct FakeToggleButton : Listened<IToggleButton> {
    void setToggleState(bool on) override { toggled = on; }
    void click()
    {
        toggled = !toggled;
        report([this](Listener& l) { l.buttonToggled(toggled); });
    }
    bool toggled = false;
};

struct FakeMomentaryButton : Listened<IMomentaryButton> {
    void setEnabled(bool e) override { enabled = e; }
    void leftClick()
    {
        report([](Listener& l) { l.buttonLeftClicked(); });
    }
    void rightClick()
    {
        report([](Listener& l) { l.buttonRightClicked(); });
    }
    std::optional<bool> enabled;
};

struct FakeTernaryButton : Listened<ITernaryButton> {
    void setEnabled(bool e) override { enabled = e; }
    void setState(engine::ChannelState s) override { choose(s); }
    // The user picks a state (the same report as a differing setState).
    void choose(engine::ChannelState s)
    {
        if (s != state) {
            state = s;
            report([s](Listener& l) { l.ternaryStateChanged(s); });
        }
    }
    engine::ChannelState state = engine::ChannelState::Active;
    std::optional<bool> enabled;
};

struct FakeSlider : Listened<IValueField> {
    float get() const override { return value; }
    void set(float v) override { value = v; }
    void setRange(float lo, float hi) override { range = {lo, hi}; }
    void setEnabled(bool e) override { enabled = e; }
    void setUnit(const std::string& u) override { unit = u; }
    void drag(float v)
    {
        value = v;
        report([v](Listener& l) { l.sliderValueChanged(v); });
    }
    float value = 0.0f;
    std::pair<float, float> range{0.0f, 1.0f};
    std::optional<bool> enabled;
    std::string unit;
};

struct FakeDropDownMenu : Listened<IDropDownMenu> {
    void setItems(const std::vector<std::string>& i) override
    {
        items = i;
        selected = none;
    }
    void setSelectedIndex(unsigned long index) override { selected = index < items.size() ? index : none; }
    void setItemEnabled(unsigned long index, bool e) override { itemEnabled[index] = e; }
    void select(unsigned long index)
    {
        selected = index;
        report([index](Listener& l) { l.selectionChanged(index); });
    }
    static constexpr unsigned long none = ~0ul;
    std::vector<std::string> items;
    unsigned long selected = none;
    std::map<unsigned long, bool> itemEnabled;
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

struct FakeClickable : Listened<IClickable> {
    void click()
    {
        report([](Listener& l) { l.clicked(); });
    }
};

// A plain choice value (host parameters in the editor): notifies on change, on the writing thread.
template <typename T>
struct TestChoiceValue : Listened<IChoiceValue<T>> {
    using Listener = typename IChoiceValue<T>::Listener;
    explicit TestChoiceValue(T initial = T{}, unsigned long choices = 3) : value(initial), count(choices) {}
    void set(T v) override
    {
        if (v != value) {
            value = v;
            this->report([v](Listener& l) { l.valueChanged(v); });
        }
    }
    T get() const override { return value; }
    unsigned long size() const override { return count; }
    T value;
    unsigned long count;
};

struct FakePinger : Listened<IPinger> {
    void ping()
    {
        report([](Listener& l) { l.pinged(); });
    }
};

// ---- Head-tracking, ITD and version widgets ----

struct FakeTextButton : Listened<ITextButton> {
    ButtonState getState() const override { return state; }
    void setState(ButtonState s) override { state = s; }
    void setEnabled(bool e) override { enabled = e; }
    void setText(const std::string& t) override { text = t; }
    void click()
    {
        report([](Listener& l) { l.buttonClicked(); });
    }
    ButtonState state = ButtonState::Normal;
    std::optional<bool> enabled;
    std::string text;
};

// setText is silent here: its later textChanged report is ignored by every presenter.
struct FakeTextEditor : Listened<ITextEditor> {
    std::string getText() const override { return text; }
    void setText(const std::string& t) override { text = t; }
    void clear() override { text.clear(); }
    void setEnabled(bool e) override { enabled = e; }
    // The user types the text and presses Return.
    void commit(const std::string& t)
    {
        text = t;
        report([&t](Listener& l) { l.textFinalized(t); });
    }
    std::string text;
    std::optional<bool> enabled;
};

struct FakeTernaryLight : ITernaryLight {
    void setState(unsigned long s) override { state = s; }
    void setHelpText(const std::string& t) override { helpText = t; }
    std::optional<unsigned long> state;
    std::string helpText;
};

// A slider whose writes report back as the toolkit's asynchronous update does: later, when the
// message loop runs (deliver()), once for any number of writes, with the value at that time, and
// only when a write changed the value.
struct FakeAsyncSlider : FakeSlider {
    void set(float v) override
    {
        pending = pending || v != value;
        value = v;
    }
    void deliver()
    {
        while (pending) {
            pending = false;
            const float v = value;
            report([v](Listener& l) { l.sliderValueChanged(v); });
        }
    }
    bool pending = false;
};

} // namespace quolt::mirova::core::test
