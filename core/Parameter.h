#pragma once

#include "core/ConcurrentListeners.h"
#include "core/IState.h"

#include <cstddef>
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
// changed the parameter, also while listeners are added and removed (see ConcurrentListeners);
// addListener raises std::length_error beyond maxListeners.
class Parameter final : public IParameter, public IState::Listener {
public:
    static constexpr std::size_t maxListeners = 8;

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
    ConcurrentListeners<IParameter::Listener, maxListeners> listeners;
};

} // namespace quolt::mirova::core
