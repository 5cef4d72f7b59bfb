#include "pexa/fft/FftwPlanner.h"

namespace quolt::pexa::fft::detail {

std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

unsigned plannerFlags(int size)
{
    return size <= 4096 ? FFTW_MEASURE : FFTW_ESTIMATE;
}

unsigned splitPlannerFlags(int size)
{
    return size <= 4096 ? FFTW_MEASURE : FFTW_ESTIMATE;
}

bool hasPlanAlignment(const float* p)
{
    return fftwf_alignment_of(const_cast<float*>(p)) == 0;
}

} // namespace quolt::pexa::fft::detail
