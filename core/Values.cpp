#include "core/Values.h"

#include <stdexcept>

namespace quolt::mirova {

BoolValue::BoolValue(bool&& initial) : owned(initial), value(&owned) {}

BoolValue::BoolValue(bool& viewed) : owned(false), value(&viewed) {}

bool BoolValue::get() const { return *value; }

void BoolValue::set(bool newValue)
{
    if (*value == newValue) {
        return;
    }
    *value = newValue;
    notify();
}

void BoolValue::toggle()
{
    *value = !*value;
    notify();
}

void BoolValue::addListener(Listener* listener)
{
    if (listener != nullptr) {
        listeners.insert(listener);
    }
}

void BoolValue::removeListener(Listener* listener) { listeners.erase(listener); }

void BoolValue::notify()
{
    for (Listener* listener : listeners) {
        listener->valueChanged(*value);
    }
}

AtomicBoolValue::AtomicBoolValue(bool initial) : flag(initial ? 1 : 0) {}

bool AtomicBoolValue::get() const { return flag.load() != 0; }

void AtomicBoolValue::set(bool newValue)
{
    const std::uint8_t wanted = newValue ? 1 : 0;
    if (flag.load() == wanted) {
        return;
    }
    flag.exchange(wanted);
    notify();
}

void AtomicBoolValue::toggle()
{
    flag.fetch_xor(1);
    notify();
}

void AtomicBoolValue::addListener(Listener* listener)
{
    if (listener != nullptr) {
        listeners.insert(listener);
    }
}

void AtomicBoolValue::removeListener(Listener* listener) { listeners.erase(listener); }

void AtomicBoolValue::notify()
{
    for (Listener* listener : listeners) {
        listener->valueChanged(get());
    }
}

IntValue::IntValue(int&& initial) : owned(initial), value(&owned) {}

IntValue::IntValue(int& viewed) : owned(0), value(&viewed) {}

int IntValue::get() const { return *value; }

void IntValue::set(int newValue)
{
    if (*value == newValue) {
        return;
    }
    *value = newValue;
    listeners.call([this](Listener& l) { l.valueChanged(*value); });
}

void IntValue::addListener(Listener* listener) { listeners.add(listener); }

void IntValue::removeListener(Listener* listener) { listeners.remove(listener); }

AtomicIntValue::AtomicIntValue(int initial) : value(initial) {}

int AtomicIntValue::get() const { return value.load(); }

void AtomicIntValue::set(int newValue)
{
    if (value.exchange(newValue) == newValue) {
        return;
    }
    listeners.call([newValue](Listener& l) { l.valueChanged(newValue); });
}

void AtomicIntValue::addListener(Listener* listener) { listeners.add(listener); }

void AtomicIntValue::removeListener(Listener* listener) { listeners.remove(listener); }

FloatValue::FloatValue(float&& initial) : owned(initial), value(&owned) {}

void FloatValue::set(float newValue)
{
    *value = newValue;
    listeners.call([this](Listener& l) { l.valueChanged(*value); });
}

float FloatValue::get() const { return *value; }

void FloatValue::addListener(Listener* listener) { listeners.add(listener); }

void FloatValue::removeListener(Listener* listener) { listeners.remove(listener); }

void UnitChoiceValue::set(core::Unit newValue)
{
    if (value == newValue) {
        return;
    }
    value = newValue;
    listeners.call([this](Listener& l) { l.valueChanged(value); });
}

core::Unit UnitChoiceValue::get() const { return value; }

void UnitChoiceValue::addListener(Listener* listener) { listeners.add(listener); }

void UnitChoiceValue::removeListener(Listener* listener) { listeners.remove(listener); }

} // namespace quolt::mirova

namespace quolt::mirova::core {

YprValue::YprValue(float yaw_, float pitch_, float roll_) : yaw(yaw_), pitch(pitch_), roll(roll_) {}

void YprValue::set(float newYaw, float newPitch, float newRoll)
{
    if (newYaw == yaw.load() && newPitch == pitch.load() && newRoll == roll.load()) {
        return;
    }
    yaw = newYaw;
    pitch = newPitch;
    roll = newRoll;
    listeners.call([&](Listener& listener) { listener.valueChanged(newYaw, newPitch, newRoll); });
}

void YprValue::addListener(Listener* listener)
{
    if (!listeners.add(listener)) {
        throw std::length_error("too many listeners of the head rotation");
    }
}

void YprValue::removeListener(Listener* listener) { listeners.remove(listener); }

} // namespace quolt::mirova::core
