/*
 * Fuzz target that builds an HRIR reader from the input once for each of 44100 and 48000 and
 * queries the sets named "Quolt" and "Other".
 */
#include "FuzzSupport.h"

#include "vellserial/HrirDat.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quolt::vellserial;
    for (const int rate : {44100, 48000})
    {
        try
        {
            const HrirDat dat("fuzz", rate, std::make_unique<fuzzing::MemoryFactory>(data, size));
            for (const char* name : {"Quolt", "Other"})
            {
                try
                {
                    const auto set = dat.getHrirSet(name);
                    volatile float sink = 0.f;
                    // Steps of 37 and 41 from -400 to 400 sweep azimuths and elevations far
                    // outside a normal range, so out-of-range and wrapping lookups run alongside
                    // in-range ones.
                    for (int e = -400; e <= 400; e += 37)
                        for (int a = -400; a <= 400; a += 41)
                            sink = sink + fuzzing::touch(set->getHrir(a, e)) + float(set->getItd(a, e));
                }
                catch (const std::runtime_error&)
                {
                }
            }
        }
        catch (const std::runtime_error&)
        {
        }
    }
    return 0;
}
