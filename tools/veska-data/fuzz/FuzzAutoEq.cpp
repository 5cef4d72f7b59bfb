// AutoEq texts through the parser: a text gives an EQ or HeadphoneException. An EQ it accepts has
// a finite, positive magnitude from 0 Hz to Nyquist at the output rates.

#include "tools/veska-data/src/Headphone.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quolt::veskadata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const ParametricEq eq = parseAutoEq(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
        for (const double rate : {44100.0, 48000.0, 96000.0})
            for (int step = 0; step <= 64; ++step) {
                const double magnitude = parametricEqMagnitude(eq, rate / 2.0 * step / 64.0, rate);
                if (!std::isfinite(magnitude) || magnitude <= 0.0)
                    std::abort();
            }
    } catch (const HeadphoneException&) {
    }
    return 0;
}
