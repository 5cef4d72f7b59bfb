/*
 * Fuzz target that parses the input as an HPC file, reads the filter of every name for both phase
 * types at 44100 and 48000, then the name of every id. Any std::runtime_error is swallowed, so
 * only crashes and sanitizer reports count as findings.
 */
#include "FuzzSupport.h"

#include "vellserial/HpcDat.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quolt::vellserial;
    try
    {
        const HpcDat dat("fuzz", fuzzing::MemoryFactory(data, size));
        volatile float sink = 0.f;
        for (const auto& name : dat.getAvailableHpcFilterNames())
            for (const auto type : {PhaseResponseType::LinearPhase, PhaseResponseType::MinimumPhase})
                for (const int rate : {44100, 48000})
                {
                    // The per-lookup catch keeps a missing variant or rate from skipping the
                    // remaining combinations.
                    try
                    {
                        sink = sink + fuzzing::touch(*dat.getAudioBuffer(name, type, rate));
                    }
                    catch (const std::runtime_error&)
                    {
                    }
                }
        for (const int id : dat.getIds())
            sink = sink + float(dat.getName(id).size());
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
