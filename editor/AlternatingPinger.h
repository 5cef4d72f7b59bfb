#pragma once

#include "core/IWidgets.h"
#include "core/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quolt::mirova {

// Drives the meters: each timer tick pings one of two faces in turn, so a face is pinged every
// second period. Message thread.
class AlternatingPinger final : private juce::Timer {
public:
    class Face final : public core::IPinger {
    public:
        void addListener(Listener* listener) override { listeners.add(listener); }
        void removeListener(Listener* listener) override { listeners.remove(listener); }
        void ping() { listeners.call([](Listener& l) { l.pinged(); }); }

    private:
        core::ListenerList<Listener> listeners;
    };

    ~AlternatingPinger() override { stopTimer(); }
    void start(int periodMs) { startTimer(periodMs); }
    void stop() { stopTimer(); }
    core::IPinger& first() { return faces[0]; }
    core::IPinger& second() { return faces[1]; }
    // One tick, as the timer does it.
    void tick()
    {
        faces[next].ping();
        next = 1 - next;
    }

private:
    void timerCallback() override { tick(); }

    Face faces[2];
    int next = 0;
};

} // namespace quolt::mirova
