#include "core/Parameter.h"

#include <utility>

namespace quolt::mirova::core {

Parameter::Parameter(IState& state_, std::string id_) : state(state_), id(std::move(id_))
{
    state.addListener(id, this);
}

Parameter::~Parameter() { state.removeListener(id, this); }

void Parameter::addListener(IParameter::Listener* listener)
{
    if (listener != nullptr) {
        listeners.insert(listener);
    }
}

void Parameter::removeListener(IParameter::Listener* listener) { listeners.erase(listener); }

float Parameter::getValue() const { return state.getValue(id); }

void Parameter::stateChanged(const std::string& changedId, float value)
{
    if (changedId != id) {
        return;
    }
    for (IParameter::Listener* listener : listeners) {
        listener->parameterChanged(value);
    }
}

} // namespace quolt::mirova::core
