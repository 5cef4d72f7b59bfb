#pragma once

// Process-wide serialisation of FFTW planning. FFTW's planner is not thread-safe, while executing
// an existing plan on its own (or new-array) buffers is; every plan of this library is made in a
// constructor under this lock, never on the audio thread.

#include <mutex>

#include <fftw3.h>

namespace quolt::pexa::fft::detail {

std::mutex& plannerMutex();

// Flags for the real transforms' half-size complex plans: FFTW_MEASURE up to 4096 points, whose
// measurement FFTW's process-wide wisdom keeps, so only the first plan of a size pays for it;
// FFTW_ESTIMATE above, where measuring takes seconds.
unsigned plannerFlags(int size);

// Flags for the in-place split-complex sub-FFTs: FFTW_ESTIMATE picks copying (indirect) solvers
// for them that cost a fifth of the convolution time; FFTW_MEASURE finds direct ones. All of
// them share one array layout, so the process-wide wisdom makes only the first plan of a size
// pay for the measurement.
unsigned splitPlannerFlags(int size);

// True when p has the same SIMD alignment as the arrays the plans were made for.
bool hasPlanAlignment(const float* p);

} // namespace quolt::pexa::fft::detail
