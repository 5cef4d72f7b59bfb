#pragma once

#include <juce_events/juce_events.h>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace quolt::mirova::test {

// Delivers the pending messages of the message queue, for at most timeoutMs.
inline void dispatchMessages(int timeoutMs = 20)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32>(timeoutMs)) {
        if (!juce::dispatchNextMessageOnSystemQueue(true)) {
            juce::Thread::sleep(1);
        }
    }
}

} // namespace quolt::mirova::test
