#include "core/Parameter.h"

#include <stdexcept>
#include <utility>

namespace quolt::mirova::core {

Parameter::Parameter(IState& state_, std::string id_) : state(state_), id(std::move(id_))
{
    state.addListener(id, this);
}

Parameter::~Parameter() { state.removeListener(id, this); }

void Parameter::addListener(IParameter::Listener* listener)
{
    if (!listeners.add(listener)) {
        throw std::length_error("too many listeners for parameter " + id);
    }
}

void Parameter::removeListener(IParameter::Listener* listener) { listeners.remove(listener); }

float Parameter::getValue() const { return state.getValue(id); }

void Parameter::stateChanged(const std::string& changedId, float value)
{
    if (changedId != id) {
        return;
    }
    listeners.call([value](IParameter::Listener& listener) { listener.parameterChanged(value); });
}

} // namespace quolt::mirova::core
