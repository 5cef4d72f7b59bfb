#include "core/MessageThreadRelay.h"

#include <cmath>

namespace quolt::mirova::core {

namespace {

// A NaN angle counts as unchanged by another NaN, so that it is delivered once and not on every poll.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

MessageThreadRelay::MessageThreadRelay() : MessageThreadRelay(std::this_thread::get_id()) {}

MessageThreadRelay::MessageThreadRelay(std::thread::id messageThread_) : messageThread(messageThread_) {}

bool MessageThreadRelay::isMessageThread() const { return std::this_thread::get_id() == messageThread; }

void MessageThreadRelay::deliverPending()
{
    if (!isMessageThread()) {
        return;
    }
    relayed.call([](Relayed& value) { value.poll(); });
}

RelayedYprValue::RelayedYprValue(IYprValue& source_, MessageThreadRelay& relay_)
    : source(source_), relay(relay_), delivered(source_.get())
{
    relay.add(this);
}

RelayedYprValue::~RelayedYprValue() { relay.remove(this); }

void RelayedYprValue::set(float yaw, float pitch, float roll)
{
    source.set(yaw, pitch, roll);
    relay.deliverPending();
}

void RelayedYprValue::poll()
{
    const Angles current = source.get();
    if (same(current.yaw, delivered.yaw) && same(current.pitch, delivered.pitch)
        && same(current.roll, delivered.roll)) {
        return;
    }
    delivered = current;
    listeners.call([&current](Listener& listener) { listener.valueChanged(current.yaw, current.pitch, current.roll); });
}

} // namespace quolt::mirova::core
