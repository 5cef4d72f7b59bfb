#pragma once

#include <atomic>
#include <cstddef>

namespace quolt::mirova::core::test {

// Counts global operator new calls on the calling thread while a scope is active (the operators
// are replaced in AllocationCounter.cpp for the whole test executable).
struct AllocationCounter {
    AllocationCounter();
    ~AllocationCounter();
    std::size_t count() const;
};

} // namespace quolt::mirova::core::test
