#pragma once

#include "core/IServices.h"
#include "core/IValues.h"

#include <chrono>
#include <functional>
#include <memory>

namespace quolt::mirova::core {

// The one place that creates values, timers, synchronizers and engine handlers. Implemented by
// quolt::mirova::Factory.
class IFactory {
public:
    virtual ~IFactory() = default;

    // Owning values start at the given value; viewing values reflect a variable that must outlive them.
    virtual std::unique_ptr<IBoolValue> createBoolValue(bool&& initial) const = 0;
    virtual std::unique_ptr<IBoolValue> createBoolValue(bool& viewed) const = 0;
    virtual std::unique_ptr<IFloatValue> createFloatValue(float&& initial) const = 0;
    virtual std::unique_ptr<IIntValue> createIntValue(int&& initial) const = 0;
    virtual std::unique_ptr<IIntValue> createIntValue(int& viewed) const = 0;
    virtual std::unique_ptr<IChoiceValue<Unit>> createUnitChoiceValue() const = 0;
    virtual std::unique_ptr<IDelayedAction> createDelayedAction(std::function<void()>&& action,
                                                                std::chrono::milliseconds delay) const = 0;
};

} // namespace quolt::mirova::core
