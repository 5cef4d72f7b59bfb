#pragma once

// Processor feature flags, probed once when the library is loaded and read-only afterwards.

namespace quolt::pexa {

// XSAVE and OSXSAVE reported and the extended register state enabled by the OS.
extern const bool hasSSESupport;
// OSXSAVE and AVX reported, with the same register-state test.
extern const bool hasAVXSupport;
// AVX2 and FMA usable (AVX state enabled as well); selects the fused multiply-accumulate kernels.
extern const bool hasAVX2FMASupport;
// AVX-512 Foundation usable (with AVX2/FMA, and the ZMM register state enabled by the OS) on a
// processor that keeps its clock under 512-bit arithmetic (one with VBMI2); selects the 512-bit
// multiply-accumulate kernel.
extern const bool hasAVX512Support;

} // namespace quolt::pexa
