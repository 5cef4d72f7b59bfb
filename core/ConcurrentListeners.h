#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quolt::mirova::core {

// Listeners added and removed on one thread (the message thread, an engine build) while
// notifications run on any other (the audio thread for automation, the tracker's thread): a fixed
// array of atomic slots, so a notification neither locks, allocates nor waits. remove() waits for
// the notifications that were running when it cleared the slot (two reader counts alternate by
// generation, so a stream of new notifications cannot hold it up); a removed listener is never
// called once it returns, even from inside its own notification. Listeners are called in slot
// order.
template <typename Listener, std::size_t Capacity>
class ConcurrentListeners {
public:
    ConcurrentListeners() = default;
    ConcurrentListeners(const ConcurrentListeners&) = delete;
    ConcurrentListeners& operator=(const ConcurrentListeners&) = delete;

    // False when all slots are taken. Null and duplicate registrations are ignored (true).
    bool add(Listener* listener)
    {
        if (listener == nullptr) {
            return true;
        }
        for (auto& slot : slots) {
            if (slot.load() == listener) {
                return true;
            }
        }
        for (auto& slot : slots) {
            Listener* empty = nullptr;
            if (slot.compare_exchange_strong(empty, listener)) {
                return true;
            }
        }
        return false;
    }

    void remove(Listener* listener)
    {
        if (listener == nullptr) {
            return;
        }
        std::lock_guard lock(removal);
        for (auto& slot : slots) {
            Listener* expected = listener;
            slot.compare_exchange_strong(expected, nullptr);
        }
        // Notifications that start from now on count under the other parity and cannot see the slot.
        const unsigned parity = generation.fetch_add(1) & 1u;
        const int own = notifying == this ? notifyingDepth[parity] : 0;
        while (inFlight[parity].load() > own) {
            std::this_thread::yield();
        }
    }

    template <typename Call>
    void call(Call&& callback)
    {
        const unsigned parity = generation.load() & 1u;
        inFlight[parity].fetch_add(1);
        const void* outer = notifying;
        const int outerDepth[2] = {notifyingDepth[0], notifyingDepth[1]};
        if (outer != this) {
            notifyingDepth[0] = notifyingDepth[1] = 0;
        }
        notifying = this;
        ++notifyingDepth[parity];
        for (const auto& slot : slots) {
            if (Listener* listener = slot.load()) {
                callback(*listener);
            }
        }
        --notifyingDepth[parity];
        if (outer != this) {
            notifyingDepth[0] = outerDepth[0];
            notifyingDepth[1] = outerDepth[1];
        }
        notifying = outer;
        inFlight[parity].fetch_sub(1);
    }

private:
    // The list whose notification runs on this thread, and its depth per generation parity: a
    // listener removed from inside its own notification must not wait for itself.
    static inline thread_local const void* notifying = nullptr;
    static inline thread_local int notifyingDepth[2] = {0, 0};

    std::array<std::atomic<Listener*>, Capacity> slots{};
    std::atomic<unsigned> generation{0};
    std::array<std::atomic<int>, 2> inFlight{};
    std::mutex removal;
};

} // namespace quolt::mirova::core
