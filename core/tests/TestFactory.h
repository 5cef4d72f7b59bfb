#pragma once

#include "core/IFactory.h"
#include "core/Values.h"

#include <functional>
#include <memory>
#include <vector>

namespace quolt::mirova::core::test {

// A delayed action fired by hand, standing in for the message-thread timer.
class ManualDelayedAction final : public IDelayedAction {
public:
    ManualDelayedAction(std::function<void()> action_, std::chrono::milliseconds delay_)
        : action(std::move(action_)), delay(delay_)
    {
    }
    void run() override { running = true; }
    bool isRunning() const override { return running; }
    void cancel() override { running = false; }
    void fire()
    {
        if (running) {
            running = false;
            action();
        }
    }

    std::function<void()> action;
    std::chrono::milliseconds delay;
    bool running = false;
};

// Plain values and hand-fired timers.
class TestFactory : public IFactory {
public:
    std::unique_ptr<IBoolValue> createBoolValue(bool&& initial) const override
    {
        return std::make_unique<BoolValue>(std::move(initial));
    }
    std::unique_ptr<IBoolValue> createBoolValue(bool& viewed) const override
    {
        return std::make_unique<BoolValue>(viewed);
    }
    std::unique_ptr<IFloatValue> createFloatValue(float&& initial) const override
    {
        return std::make_unique<FloatValue>(std::move(initial));
    }
    std::unique_ptr<IIntValue> createIntValue(int&& initial) const override
    {
        return std::make_unique<IntValue>(std::move(initial));
    }
    std::unique_ptr<IIntValue> createIntValue(int& viewed) const override
    {
        return std::make_unique<IntValue>(viewed);
    }
    std::unique_ptr<IChoiceValue<Unit>> createUnitChoiceValue() const override
    {
        return std::make_unique<UnitChoiceValue>();
    }
    std::unique_ptr<IDelayedAction> createDelayedAction(std::function<void()>&& action,
                                                        std::chrono::milliseconds delay) const override
    {
        auto timer = std::make_unique<ManualDelayedAction>(std::move(action), delay);
        timers.push_back(timer.get());
        return timer;
    }

    mutable std::vector<ManualDelayedAction*> timers;
};

} // namespace quolt::mirova::core::test
