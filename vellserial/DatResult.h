#pragma once

#include "vellserial/px_dat.h"

#include <exception>

namespace quolt::vellserial
{

// The px_ result code of a reader failure: 1 cannot open, 3 unknown set or model, 4 missing
// sample rate, 2 for everything else (damaged file, broken invariant, exhausted memory).
DatFileLoadResult loadResultOf(const std::exception_ptr& failure) noexcept;

}  // namespace quolt::vellserial
