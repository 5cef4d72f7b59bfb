#pragma once

// Spectral arithmetic on split-complex buffers and the FFT scaling constants.
// Everything here is allocation-free and safe on the audio thread. The vector kernels are
// chosen at run time (AVX-512, else AVX2/FMA, else SSE); all paths give the same products up to
// rounding.

#include <cstddef>

#include "pexa/fft/ComplexBuffer.h"

namespace quolt::pexa::fft {

// acc[k] += a[k] * b[k] (complex) for k = offset .. offset + count - 1.
void multiplyAccumulate(const ComplexBuffer& a, const ComplexBuffer& b, ComplexBuffer& acc, std::size_t count,
                        std::size_t offset = 0);

// As multiplyAccumulate for packed real spectra: bin 0 holds two real values (DC in the real
// part, Nyquist in the imaginary part) that are multiplied separately. a and b are not modified.
void multiplyAccumulateWithNyquist(const ComplexBuffer& a, const ComplexBuffer& b, ComplexBuffer& acc,
                                   std::size_t count, std::size_t offset = 0);

// acc[k] += sum over t < terms of x[t][k] * h[t][k] for k = offset .. offset + count - 1.
// One pass over acc whatever the number of terms; the partitioned convolvers use it so that the
// accumulator stays in registers while the partitions stream past.
void multiplyAccumulateTerms(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                             std::size_t terms, std::size_t count, std::size_t offset);

// acc[k] = sum over t < terms of x[t][k] * h[t][k]: as multiplyAccumulateTerms on a cleared
// accumulator (the same sums bit for bit), without clearing it first.
void multiplyTerms(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h, std::size_t terms,
                   std::size_t count, std::size_t offset);

// The same with bin 0 of packed real spectra (DC and Nyquist) multiplied as two real values;
// bins are offset 0 .. count - 1.
void multiplyAccumulateTermsWithNyquist(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                                        std::size_t terms, std::size_t count);
// Its overwriting form, as multiplyTerms.
void multiplyTermsWithNyquist(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                              std::size_t terms, std::size_t count);

namespace detail {

// The multiply-accumulate kernels, each selectable so that tests can compare them.
enum class MacKernel { Scalar, Sse, Avx2, Avx512 };
// True when this processor runs the kernel (every kernel up to the one chosen at run time).
bool isAvailable(MacKernel kernel);
// multiplyAccumulateTerms (zero false) or multiplyTerms (zero true) with the given kernel; does
// nothing when the kernel is not available or terms is 0.
void multiplyTermsWith(MacKernel kernel, const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                       std::size_t terms, std::size_t count, std::size_t offset, bool zero);

} // namespace detail

// 1 / (2N): undoes a forward plus an inverse real FFT of size N.
float getFftAttenuation(std::size_t n);
// 1 / (4N): undoes the forward real FFTs of a signal and of a filter, their product and one
// inverse real FFT, all of size N.
float getConvolutionAttenuation(std::size_t n);

} // namespace quolt::pexa::fft
