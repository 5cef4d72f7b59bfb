#pragma once

#include "core/ConcurrentListeners.h"
#include "core/IValues.h"
#include "core/ListenerList.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <stdexcept>

namespace quolt::mirova {

// Plain observable values. Bool, int and choice values notify only when the stored value changes;
// the float value notifies on every set. Listeners always receive the stored value.

// Owning form (constructed from a value) or viewing form (over a bool owned elsewhere, which must
// outlive it). Listeners are called in ascending pointer order and must not be added or removed
// from inside their own callback.
class BoolValue final : public core::IBoolValue {
public:
    explicit BoolValue(bool&& initial);
    explicit BoolValue(bool& viewed);
    BoolValue(const BoolValue&) = delete;
    BoolValue& operator=(const BoolValue&) = delete;

    bool get() const override;
    void set(bool value) override;
    void toggle() override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    void notify();

    bool owned;
    bool* value;
    std::set<Listener*> listeners;
};

// A flag written from host threads and read by the audio thread; listeners run on the writing
// thread.
class AtomicBoolValue final : public core::IBoolValue {
public:
    explicit AtomicBoolValue(bool initial = false);

    bool get() const override;
    void set(bool value) override;
    void toggle() override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    void notify();

    std::atomic<std::uint8_t> flag;
    std::set<Listener*> listeners;
};

class IntValue final : public core::IIntValue {
public:
    explicit IntValue(int&& initial);
    explicit IntValue(int& viewed);
    IntValue(const IntValue&) = delete;
    IntValue& operator=(const IntValue&) = delete;

    int get() const override;
    void set(int value) override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    int owned;
    int* value;
    core::ListenerList<Listener> listeners;
};

// An int written on one host thread and read on others (a build thread, the audio thread);
// listeners run on the writing thread.
class AtomicIntValue final : public core::IIntValue {
public:
    explicit AtomicIntValue(int initial = 0);

    int get() const override;
    void set(int value) override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    std::atomic<int> value;
    core::ListenerList<Listener> listeners;
};

class FloatValue final : public core::IFloatValue {
public:
    explicit FloatValue(float&& initial);
    FloatValue(const FloatValue&) = delete;
    FloatValue& operator=(const FloatValue&) = delete;

    void set(float value) override;
    float get() const override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    float owned;
    float* value;
    core::ListenerList<Listener> listeners;
};

class UnitChoiceValue final : public core::IChoiceValue<core::Unit> {
public:
    UnitChoiceValue() = default;

    void set(core::Unit value) override;
    core::Unit get() const override;
    unsigned long size() const override { return 2; }
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    core::Unit value = core::Unit::Metric;
    core::ListenerList<Listener> listeners;
};

} // namespace quolt::mirova

namespace quolt::mirova::core {

// A preference that engine builds read and listen to on their own thread while the message thread
// sets it (the ITD scale, the LFE boost, the latency): the value is atomic and the listeners are
// ConcurrentListeners, so a build may add or remove its listener during a notification. Notifies
// only when the stored value changes, on the writing thread. addListener raises std::length_error
// beyond maxListeners.
template <typename Interface, typename T>
class ConcurrentValue : public Interface {
public:
    static constexpr std::size_t maxListeners = 16;

    explicit ConcurrentValue(T initial) : value(initial) {}
    ConcurrentValue(const ConcurrentValue&) = delete;
    ConcurrentValue& operator=(const ConcurrentValue&) = delete;

    T get() const override { return value.load(); }
    void set(T newValue) override
    {
        if (value.exchange(newValue) != newValue) {
            listeners.call([newValue](typename Interface::Listener& l) { l.valueChanged(newValue); });
        }
    }
    void addListener(typename Interface::Listener* listener) override
    {
        if (!listeners.add(listener)) {
            throw std::length_error("too many listeners of a shared preference");
        }
    }
    void removeListener(typename Interface::Listener* listener) override { listeners.remove(listener); }

private:
    std::atomic<T> value;
    ConcurrentListeners<typename Interface::Listener, maxListeners> listeners;
};

using ConcurrentIntValue = ConcurrentValue<IIntValue, int>;

class ConcurrentBoolValue final : public ConcurrentValue<IBoolValue, bool> {
public:
    using ConcurrentValue::ConcurrentValue;
    void toggle() override { set(!get()); }
};

// The current head rotation. Notifies unless all three angles equal the stored ones (a NaN never
// equals). Written from any thread (automation, the tracker's receiver, the message thread) while
// listeners come and go on the message thread: the angles are atomic (each one on its own, so two
// writers at once may mix their angles until the next write) and the listeners are
// ConcurrentListeners, kept once each. addListener raises std::length_error beyond maxListeners.
class YprValue final : public IYprValue {
public:
    static constexpr std::size_t maxListeners = 16;

    YprValue(float yaw = 0.0f, float pitch = 0.0f, float roll = 0.0f);

    void set(float yaw, float pitch, float roll) override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;
    Angles get() const override { return {yaw.load(), pitch.load(), roll.load()}; }

private:
    std::atomic<float> yaw;
    std::atomic<float> pitch;
    std::atomic<float> roll;
    ConcurrentListeners<Listener, maxListeners> listeners;
};

} // namespace quolt::mirova::core
