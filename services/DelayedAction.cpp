#include "services/DelayedAction.h"

#include <algorithm>
#include <utility>

namespace quolt::mirova {

DelayedAction::DelayedAction(std::function<void()>&& action_, std::chrono::milliseconds delay_)
    : action(std::move(action_)), delay(delay_)
{
}

DelayedAction::~DelayedAction() { stopTimer(); }

void DelayedAction::run()
{
    // A fresh start rather than a counter reset: the count starts from now.
    stopTimer();
    startTimer(static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, delay.count())));
}

bool DelayedAction::isRunning() const { return isTimerRunning(); }

void DelayedAction::cancel() { stopTimer(); }

void DelayedAction::timerCallback()
{
    stopTimer();
    if (action) {
        action();
    }
}

} // namespace quolt::mirova
