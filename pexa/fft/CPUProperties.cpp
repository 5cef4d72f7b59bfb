#include "pexa/fft/CPUProperties.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace quolt::pexa {
namespace {

struct Probe {
    bool sse = false;
    bool avx = false;
    bool avx2fma = false;
    bool avx512 = false;
};

Probe probe()
{
    Probe result;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return result;
    const bool xsave = (ecx & bit_XSAVE) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    const bool fma = (ecx & bit_FMA) != 0;
    bool registerStateEnabled = false;
    bool avxStateEnabled = false;
    bool zmmStateEnabled = false;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        registerStateEnabled = (lo & 0x6u) != 0; // XMM (bit 1) or YMM (bit 2) state
        avxStateEnabled = (lo & 0x6u) == 0x6u;
        zmmStateEnabled = (lo & 0xe6u) == 0xe6u; // and opmask, ZMM upper halves, ZMM16-31 (bits 5-7)
    }
    result.sse = xsave && osxsave && registerStateEnabled;
    result.avx = osxsave && avx && registerStateEnabled;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512vbmi2 = false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        avx2 = (ebx & bit_AVX2) != 0;
        avx512f = (ebx & bit_AVX512F) != 0;
        avx512vbmi2 = (ecx & bit_AVX512VBMI2) != 0;
    }
    result.avx2fma = result.avx && avxStateEnabled && avx2 && fma;
    // The first processors with AVX-512 (Skylake-SP/X, Cascade Lake, Cooper Lake) lower the clock of
    // the whole core while 512-bit arithmetic runs, which would slow the host's other work on it;
    // they lack VBMI2, which every later one (and every AMD one) has.
    result.avx512 = result.avx2fma && zmmStateEnabled && avx512f && avx512vbmi2;
#endif
    return result;
}

const Probe probed = probe();

} // namespace

const bool hasSSESupport = probed.sse;
const bool hasAVXSupport = probed.avx;
const bool hasAVX2FMASupport = probed.avx2fma;
const bool hasAVX512Support = probed.avx512;

} // namespace quolt::pexa
