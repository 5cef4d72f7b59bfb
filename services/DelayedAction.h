#pragma once

#include "core/IServices.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace quolt::mirova {

// A one-shot message-thread timer: run() (re)starts the count from now; the action is called once
// when the delay has passed, after the timer has stopped.
class DelayedAction final : public core::IDelayedAction, private juce::Timer {
public:
    DelayedAction(std::function<void()>&& action, std::chrono::milliseconds delay);
    ~DelayedAction() override;

    void run() override;
    bool isRunning() const override;
    void cancel() override;

private:
    void timerCallback() override;

    std::function<void()> action;
    std::chrono::milliseconds delay;
};

} // namespace quolt::mirova
