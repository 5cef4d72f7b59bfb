#pragma once

namespace quolt::mirova::core {

// Carries one parameter value, keyed by the spec's id hash, towards the engine. Callable from any
// thread; never blocks.
class IParameterUpdater {
public:
    virtual ~IParameterUpdater() = default;
    virtual void update(unsigned long idHash, float value) = 0;
};

} // namespace quolt::mirova::core
