#pragma once

#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "core/ListenerList.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace quolt::mirova::core {

// Carries value changes from any thread to the editor's presenters, on the message thread.
//
// Host parameters change on whichever thread the host uses (automation on the audio thread, state
// restore on a loader thread) and the configuration flag on host threads; their listeners run on
// that thread. Presenters therefore never listen to such a value directly but to a relayed value
// over it (below). A relayed value registers nothing with its source: it reads the source on the
// message thread when the relay polls, and notifies its own listeners when the value differs from
// the one it delivered last. A change on another thread thus runs no editor code and costs the
// writing thread nothing; a burst of changes between two polls arrives as one notification of the
// latest value. A source must therefore be readable on the message thread while another thread
// writes it, as host parameters and the atomic configuration flag are.
//
// The relay polls on every ping of the editor's timer (it is an IPinger listener) and at once after
// each write made through one of its relayed values, so changes made on the message thread reach
// every presenter before the write returns, as with plain values.
//
// One relay per editor; its relayed values are made, used and destroyed on the message thread,
// before the relay. The relay lives in the processor's factory, which a host may make on another
// thread than its message thread: an editor binds the relay to the thread it is made on.
class MessageThreadRelay final : public IPinger::Listener {
public:
    // One relayed value as the relay sees it.
    class Relayed {
    public:
        virtual ~Relayed() = default;
        // Notifies the value's listeners if the source changed since the last delivery.
        virtual void poll() = 0;
    };

    // The constructing thread is the message thread.
    MessageThreadRelay();
    explicit MessageThreadRelay(std::thread::id messageThread);
    MessageThreadRelay(const MessageThreadRelay&) = delete;
    MessageThreadRelay& operator=(const MessageThreadRelay&) = delete;

    bool isMessageThread() const;
    // Makes the calling thread the message thread. Called by an editor as it is made, while no
    // relayed value exists.
    void bindToCallingThread() { messageThread = std::this_thread::get_id(); }

    // Polls every relayed value. Does nothing when called on any other thread than the message
    // thread. A value made during a poll is first polled in the next one.
    void deliverPending();
    void pinged() override { deliverPending(); }

    // Message thread; called by the relayed values themselves.
    void add(Relayed* value) { relayed.add(value); }
    void remove(Relayed* value) { relayed.remove(value); }

private:
    std::atomic<std::thread::id> messageThread;
    ListenerList<Relayed> relayed;
};

// A relayed value of one of the single-valued interfaces. get() and the interface's other queries
// read the source; writes go to the source and are then delivered at once.
template <typename Interface, typename T>
class RelayedValue : public Interface, public MessageThreadRelay::Relayed {
public:
    using Listener = typename Interface::Listener;

    RelayedValue(Interface& source_, MessageThreadRelay& relay_)
        : source(source_), relay(relay_), delivered(source_.get())
    {
        relay.add(this);
    }
    ~RelayedValue() override { relay.remove(this); }
    RelayedValue(const RelayedValue&) = delete;
    RelayedValue& operator=(const RelayedValue&) = delete;

    T get() const override { return source.get(); }
    void set(T value) override
    {
        source.set(value);
        relay.deliverPending();
    }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    void poll() override
    {
        const T current = source.get();
        if (current == delivered) {
            return;
        }
        delivered = current;
        listeners.call([current](Listener& listener) { listener.valueChanged(current); });
    }

protected:
    Interface& source;
    MessageThreadRelay& relay;

private:
    T delivered;
    ListenerList<Listener> listeners;
};

class RelayedBoolValue final : public RelayedValue<IBoolValue, bool> {
public:
    using RelayedValue::RelayedValue;
    void toggle() override
    {
        source.toggle();
        relay.deliverPending();
    }
};

class RelayedIntValue final : public RelayedValue<IIntValue, int> {
public:
    using RelayedValue::RelayedValue;
};

template <typename T>
class RelayedChoiceValue final : public RelayedValue<IChoiceValue<T>, T> {
public:
    using RelayedValue<IChoiceValue<T>, T>::RelayedValue;
    unsigned long size() const override { return this->source.size(); }
};

// Delivers the three angles together, when any of them changed.
class RelayedYprValue final : public IYprValue, public MessageThreadRelay::Relayed {
public:
    RelayedYprValue(IYprValue& source, MessageThreadRelay& relay);
    ~RelayedYprValue() override;
    RelayedYprValue(const RelayedYprValue&) = delete;
    RelayedYprValue& operator=(const RelayedYprValue&) = delete;

    void set(float yaw, float pitch, float roll) override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    Angles get() const override { return source.get(); }

    void poll() override;

private:
    IYprValue& source;
    MessageThreadRelay& relay;
    Angles delivered;
    ListenerList<Listener> listeners;
};

// The relayed values made for one presenter; they live exactly as long as it does.
class RelayedValues {
public:
    explicit RelayedValues(MessageThreadRelay& relay_) : relay(relay_) {}

    // A presenter's constructor argument as the presenter gets it: a value (or a list of values)
    // relayed, anything else passed on as it is.
    IBoolValue& pass(IBoolValue& source) { return keep(std::make_unique<RelayedBoolValue>(source, relay)); }
    IIntValue& pass(IIntValue& source) { return keep(std::make_unique<RelayedIntValue>(source, relay)); }
    IYprValue& pass(IYprValue& source) { return keep(std::make_unique<RelayedYprValue>(source, relay)); }
    template <typename T>
    IChoiceValue<T>& pass(IChoiceValue<T>& source)
    {
        return keep(std::make_unique<RelayedChoiceValue<T>>(source, relay));
    }
    template <typename Value, std::size_t N>
    std::array<Value*, N> pass(const std::array<Value*, N>& sources)
    {
        std::array<Value*, N> result{};
        for (std::size_t i = 0; i < N; ++i) {
            result[i] = sources[i] == nullptr ? nullptr : &pass(*sources[i]);
        }
        return result;
    }
    template <typename Other>
    Other&& pass(Other&& other)
    {
        using Plain = std::remove_cvref_t<Other>;
        static_assert(!std::is_base_of_v<IBoolValue, Plain> && !std::is_base_of_v<IIntValue, Plain>
                          && !std::is_base_of_v<IYprValue, Plain>,
                      "values are passed as their interface, so that they are relayed");
        return std::forward<Other>(other);
    }

private:
    template <typename Value>
    Value& keep(std::unique_ptr<Value> value)
    {
        Value& kept = *value;
        values.push_back(std::move(value));
        return kept;
    }

    MessageThreadRelay& relay;
    std::vector<std::unique_ptr<MessageThreadRelay::Relayed>> values;
};

// A presenter that listens only to relayed values: it is destroyed first, then its values.
class RelayedPresenter final : public IPresenter {
public:
    RelayedPresenter(std::unique_ptr<RelayedValues> values_, std::unique_ptr<IPresenter> presenter_)
        : values(std::move(values_)), presenter(std::move(presenter_))
    {
    }

private:
    std::unique_ptr<RelayedValues> values;
    std::unique_ptr<IPresenter> presenter;
};

// Makes a Presenter from the arguments, each value among them (declared as its interface) replaced
// by a relayed value over it.
template <typename Presenter, typename... Args>
std::unique_ptr<IPresenter> makeRelayedPresenter(MessageThreadRelay& relay, Args&&... args)
{
    auto values = std::make_unique<RelayedValues>(relay);
    std::unique_ptr<IPresenter> presenter = std::make_unique<Presenter>(values->pass(std::forward<Args>(args))...);
    return std::make_unique<RelayedPresenter>(std::move(values), std::move(presenter));
}

} // namespace quolt::mirova::core
