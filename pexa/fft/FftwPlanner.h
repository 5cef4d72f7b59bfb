#pragma once

// Process-wide serialisation of FFTW planning. FFTW's planner is not thread-safe, while executing
// an existing plan on its own (or new-array) buffers is; every plan of this library is made in a
// constructor under this lock, never on the audio thread.

#include <mutex>

#include <fftw3.h>

namespace quolt::pexa::fft::detail {

std::mutex& plannerMutex();

// Flags for every plan: FFTW_MEASURE on small sizes (wisdom is kept for the process, so only the
// first object of a size pays for it), FFTW_ESTIMATE above, where measuring costs too long.
unsigned plannerFlags(int size);

// True when p has the same SIMD alignment as the arrays the plans were made for.
bool hasPlanAlignment(const float* p);

} // namespace quolt::pexa::fft::detail
