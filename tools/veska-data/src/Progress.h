#pragma once

// Progress reporting of the long build steps: (stage label, items done, items in total).
// Called from worker threads; implementations must be thread-safe.

#include <cstddef>
#include <functional>
#include <string>

namespace quolt::veskadata
{

using ProgressFn = std::function<void(const std::string& stage, size_t done, size_t total)>;

}  // namespace quolt::veskadata
