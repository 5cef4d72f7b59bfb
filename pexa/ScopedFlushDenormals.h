#pragma once

// Sets flush-to-zero and denormals-are-zero for its lifetime and restores the previous mode:
// filters and convolutions of decaying signals run markedly slower on denormals. Audio-thread
// safe; does nothing where the processor has no such mode.

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace quolt::pexa {

class ScopedFlushDenormals {
public:
#if defined(__x86_64__) || defined(__i386__)
    ScopedFlushDenormals() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#else
    ScopedFlushDenormals() = default;
#endif
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

} // namespace quolt::pexa
