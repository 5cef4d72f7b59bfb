#pragma once

#include "core/IState.h"

#include <set>
#include <string>

namespace quolt::mirova::core {

// One host parameter seen through the state.
class IParameter {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged(float value) = 0;
    };

    virtual ~IParameter() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual float getValue() const = 0;
};

// Registers with the state for its id for exactly its lifetime. Changes arrive on the thread that
// changed the parameter; listeners are added before changes can arrive (construction thread).
class Parameter final : public IParameter, public IState::Listener {
public:
    Parameter(IState& state, std::string id);
    ~Parameter() override;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    void addListener(IParameter::Listener* listener) override;
    void removeListener(IParameter::Listener* listener) override;
    float getValue() const override;

    void stateChanged(const std::string& id, float value) override;

private:
    IState& state;
    std::string id;
    std::set<IParameter::Listener*> listeners;
};

} // namespace quolt::mirova::core
