#pragma once

#include <string>

namespace quolt::mirova::core {

// Read-and-listen view of the host parameter values (plain, denormalised values).
// stateChanged runs synchronously on the thread that changed the parameter.
class IState {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void stateChanged(const std::string& id, float value) = 0;
    };

    virtual ~IState() = default;
    virtual void addListener(const std::string& id, Listener* listener) = 0;
    virtual void removeListener(const std::string& id, Listener* listener) = 0;
    virtual float getValue(const std::string& id) = 0;
};

} // namespace quolt::mirova::core
