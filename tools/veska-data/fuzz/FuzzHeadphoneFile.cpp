// Headphone correction files as veska-data reads them: a FIR WAV or, when the file is no sound
// file, an AutoEq text. A file gives a model or HeadphoneException; a model has finite filters of
// at most maxHeadphoneFilterSeconds at the rate asked for.

#include "tools/fuzz/InputFile.h"
#include "tools/veska-data/src/Headphone.h"

#include <cmath>
#include <cstdlib>

using namespace quolt::veskadata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int rate = 48000;
    try {
        const HeadphoneModel model = headphoneModelFromFile("fuzz", fuzzing::writeInputFile(data, size, ".wav"), {rate});
        for (const auto* filters : {&model.minimumPhase, &model.linearPhase}) {
            if (filters->size() != 1 || filters->front().size() > maxHeadphoneFilterSeconds * rate)
                std::abort();
            for (const float v : filters->front())
                if (!std::isfinite(v))
                    std::abort();
        }
    } catch (const HeadphoneException&) {
    }
    return 0;
}
