#pragma once

// Counts the heap allocations a thread makes while a CountAllocations scope is armed on it.
//
// A program that links this counter has every global operator new and delete replaced, and
// malloc, calloc, realloc, aligned_alloc, posix_memalign and memalign interposed: each counts
// when the calling thread is armed, then forwards to the allocator found next (the C library's,
// or a sanitizer's, so the counter works under AddressSanitizer and ThreadSanitizer alike).
// Releases are not counted. Other threads are never counted, so a test's helper threads and a
// library's workers do not disturb a count. A shared library the program loads allocates through
// the same functions when the program exports them (tests/host does).

#include <cstddef>
#include <utility>

namespace quolt::mirova::test {

class CountAllocations {
public:
    // Arms the calling thread. Scopes nest; each counts from its own construction.
    CountAllocations();
    // Restores the thread's state from before the construction.
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    // Allocations of the constructing thread since the construction. Call it on that thread.
    std::size_t count() const;

private:
    std::size_t start_;
    bool wasArmed_;
};

// Allocations the calling thread makes while running f.
template <typename F>
std::size_t countAllocations(F&& f)
{
    const CountAllocations counter;
    std::forward<F>(f)();
    return counter.count();
}

}  // namespace quolt::mirova::test
