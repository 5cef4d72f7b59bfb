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
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        registerStateEnabled = (lo & 0x6u) != 0; // XMM (bit 1) or YMM (bit 2) state
        avxStateEnabled = (lo & 0x6u) == 0x6u;
    }
    result.sse = xsave && osxsave && registerStateEnabled;
    result.avx = osxsave && avx && registerStateEnabled;
    bool avx2 = false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0)
        avx2 = (ebx & bit_AVX2) != 0;
    result.avx2fma = result.avx && avxStateEnabled && avx2 && fma;
#endif
    return result;
}

const Probe probed = probe();

} // namespace

const bool hasSSESupport = probed.sse;
const bool hasAVXSupport = probed.avx;
const bool hasAVX2FMASupport = probed.avx2fma;

} // namespace quolt::pexa
