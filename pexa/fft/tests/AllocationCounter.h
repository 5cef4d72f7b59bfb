#pragma once

// Counts calls of the global operator new in this test executable.

#include <atomic>
#include <cstddef>

namespace quolt::pexa::testing {

std::size_t allocationCount();

// Number of allocations made while running f.
template <typename F>
std::size_t countAllocations(F&& f)
{
    const std::size_t before = allocationCount();
    f();
    return allocationCount() - before;
}

} // namespace quolt::pexa::testing
