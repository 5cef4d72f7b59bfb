#pragma once

// The core tests count allocations with the engine tests' counter (which also counts aligned
// allocations); its source is compiled into each test program that includes this header.
#include "engine/tests/AllocationCounter.h"

namespace quolt::mirova::core::test {

using AllocationCounter = quolt::mirova::engine::test::CountAllocations;

} // namespace quolt::mirova::core::test
