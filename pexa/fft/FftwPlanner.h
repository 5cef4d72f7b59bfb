#pragma once

// Process-wide serialisation of FFTW planning. FFTW's planner is not thread-safe, while executing
// an existing plan on its own (or new-array) buffers is; every plan of this library is made in a
// constructor under this lock, never on the audio thread.

#include <mutex>

#include <fftw3.h>

namespace quolt::pexa::fft::detail {

std::mutex& plannerMutex();

// Flags for every plan: FFTW_ESTIMATE. Measured: a cross-faded manager (B = 64, 17856-sample IR)
// builds in 3-10 ms with it and in about 3 s with FFTW_MEASURE (each new size and layout is
// measured again); the kernels it picks for our sizes run about as fast (tools/bench-fft).
unsigned plannerFlags(int size);

// Flags for the in-place split-complex sub-FFTs: FFTW_ESTIMATE picks copying (indirect) solvers
// for them that cost a fifth of the convolution time; FFTW_MEASURE finds direct ones. All of
// them share one array layout, so the process-wide wisdom makes only the first plan of a size
// pay for the measurement.
unsigned splitPlannerFlags(int size);

// True when p has the same SIMD alignment as the arrays the plans were made for.
bool hasPlanAlignment(const float* p);

} // namespace quolt::pexa::fft::detail
