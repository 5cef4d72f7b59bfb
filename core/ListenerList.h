#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quolt::mirova::core {

// Listener container of the observable values: calls in order of registration, ignores null and
// duplicate registrations. A listener removed during a notification is not called later in that
// pass; one added during a notification is first called at the next one.
// Message-thread object: not safe for concurrent mutation.
template <typename Listener>
class ListenerList {
public:
    void add(Listener* listener)
    {
        if (listener == nullptr || contains(listener)) {
            return;
        }
        listeners.push_back(listener);
    }

    void remove(Listener* listener)
    {
        auto it = std::find(listeners.begin(), listeners.end(), listener);
        if (it == listeners.end() || listener == nullptr) {
            return;
        }
        if (depth > 0) {
            *it = nullptr;
            hasHoles = true;
        } else {
            listeners.erase(it);
        }
    }

    bool contains(Listener* listener) const
    {
        return listener != nullptr
            && std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    std::size_t size() const
    {
        return static_cast<std::size_t>(
            std::count_if(listeners.begin(), listeners.end(), [](Listener* l) { return l != nullptr; }));
    }

    template <typename Call>
    void call(Call&& callback)
    {
        ++depth;
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (Listener* listener = listeners[i]) {
                callback(*listener);
            }
        }
        if (--depth == 0 && hasHoles) {
            std::erase(listeners, nullptr);
            hasHoles = false;
        }
    }

private:
    std::vector<Listener*> listeners;
    int depth = 0;
    bool hasHoles = false;
};

} // namespace quolt::mirova::core
