#pragma once
// Counts heap allocations made by the calling thread while a scope is armed.
// The test executable replaces the global operator new for this.

#include <cstddef>

namespace quolt::mirova::engine::test {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    std::size_t count() const;

private:
    std::size_t start_;
};

}  // namespace quolt::mirova::engine::test
