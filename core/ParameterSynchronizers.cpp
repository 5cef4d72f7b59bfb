#include "core/ParameterSynchronizers.h"

#include <utility>

namespace quolt::mirova::core {

ParameterSynchronizer::ParameterSynchronizer(std::unique_ptr<IParameter> parameter_, unsigned long idHash_,
                                             IParameterUpdater& updater_)
    : parameter(std::move(parameter_)), idHash(idHash_), updater(updater_)
{
    updater.update(idHash, parameter->getValue());
    parameter->addListener(this);
}

ParameterSynchronizer::~ParameterSynchronizer() { parameter->removeListener(this); }

void ParameterSynchronizer::parameterChanged(float value) { updater.update(idHash, value); }

ExternalHeadRotationParameterSynchronizer::ExternalHeadRotationParameterSynchronizer(
    IYprValue& value_, IParameterUpdater& updater_, unsigned long yawHash_, unsigned long pitchHash_,
    unsigned long rollHash_)
    : value(value_), updater(updater_), yawHash(yawHash_), pitchHash(pitchHash_), rollHash(rollHash_)
{
    value.addListener(this);
}

ExternalHeadRotationParameterSynchronizer::~ExternalHeadRotationParameterSynchronizer()
{
    value.removeListener(this);
}

void ExternalHeadRotationParameterSynchronizer::valueChanged(float yaw, float pitch, float roll)
{
    updater.update(yawHash, yaw);
    updater.update(pitchHash, pitch);
    updater.update(rollHash, roll);
}

} // namespace quolt::mirova::core
