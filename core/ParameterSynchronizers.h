#pragma once

#include "core/IParameterUpdater.h"
#include "core/IServices.h"
#include "core/IValues.h"
#include "core/Parameter.h"

#include <memory>
#include <utility>

namespace quolt::mirova::core {

// Value-to-engine bridges: each forwards every change of its source to the updater and never
// writes back to the source.

// Sends the parameter's current value once at construction, then every change.
class ParameterSynchronizer final : public ISynchronizer, public IParameter::Listener {
public:
    ParameterSynchronizer(std::unique_ptr<IParameter> parameter, unsigned long idHash, IParameterUpdater& updater);
    ~ParameterSynchronizer() override;

    void parameterChanged(float value) override;

private:
    std::unique_ptr<IParameter> parameter;
    unsigned long idHash;
    IParameterUpdater& updater;
};

// Bridges a preference value to the engine: bool as 1 or 0, int and float as they are. It sends
// nothing at construction; its creator queues the initial value.
template <typename Value>
class ExternalParameterSynchronizer final : public ISynchronizer, public Value::Listener {
public:
    ExternalParameterSynchronizer(Value& value_, IParameterUpdater& updater_, unsigned long idHash_)
        : value(value_), updater(updater_), idHash(idHash_)
    {
        value.addListener(this);
    }
    ~ExternalParameterSynchronizer() override { value.removeListener(this); }

    void valueChanged(decltype(std::declval<const Value&>().get()) newValue) override
    {
        updater.update(idHash, static_cast<float>(newValue));
    }

private:
    Value& value;
    IParameterUpdater& updater;
    unsigned long idHash;
};

using ExternalBoolParameterSynchronizer = ExternalParameterSynchronizer<IBoolValue>;
using ExternalIntParameterSynchronizer = ExternalParameterSynchronizer<IIntValue>;
using ExternalFloatParameterSynchronizer = ExternalParameterSynchronizer<IFloatValue>;

// One rotation change becomes three updates, yaw first and roll last, which the engine side joins
// into one head rotation.
class ExternalHeadRotationParameterSynchronizer final : public ISynchronizer, public IYprValue::Listener {
public:
    ExternalHeadRotationParameterSynchronizer(IYprValue& value, IParameterUpdater& updater,
                                              unsigned long yawHash, unsigned long pitchHash,
                                              unsigned long rollHash);
    ~ExternalHeadRotationParameterSynchronizer() override;

    void valueChanged(float yaw, float pitch, float roll) override;

private:
    IYprValue& value;
    IParameterUpdater& updater;
    unsigned long yawHash;
    unsigned long pitchHash;
    unsigned long rollHash;
};

} // namespace quolt::mirova::core
