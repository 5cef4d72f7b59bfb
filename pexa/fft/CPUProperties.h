#pragma once

// Processor feature flags, probed once when the library is loaded and read-only afterwards.

namespace quolt::pexa {

// XSAVE and OSXSAVE reported and the extended register state enabled by the OS.
extern const bool hasSSESupport;
// OSXSAVE and AVX reported, with the same register-state test.
extern const bool hasAVXSupport;
// AVX2 and FMA usable (AVX state enabled as well); selects the fused multiply-accumulate kernels.
extern const bool hasAVX2FMASupport;

} // namespace quolt::pexa
