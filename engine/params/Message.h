#pragma once

#include <cstdint>

namespace quolt::mirova::core
{

// A value change on its way to the engine. value is always the plain (denormalised) value: an
// integer, a choice index, 0 or 1 for booleans, or the float itself. Trivially copyable so that
// lock-free queues can carry it.
struct Message
{
    std::uint64_t idHash = 0;
    float value = 0.0f;
};

}
