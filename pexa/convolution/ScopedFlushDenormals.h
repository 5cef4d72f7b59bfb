#pragma once

// Sets flush-to-zero and denormals-are-zero for its lifetime and restores the previous mode:
// convolution of decaying signals runs markedly slower on denormals. Audio-thread safe.

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace quolt::pexa::convolution {

class ScopedFlushDenormals {
public:
#if defined(__x86_64__) || defined(__i386__)
    ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#else
    ScopedFlushDenormals() = default;
#endif
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

} // namespace quolt::pexa::convolution
