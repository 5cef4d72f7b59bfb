#include "pexa/fft/FftwPlanner.h"

namespace quolt::pexa::fft::detail {

std::mutex& plannerMutex()
{
    // Our lock orders our own planners; FFTW's planner is also shared with whatever else in the
    // process plans (another plug-in, the host), which only FFTW's own lock can exclude.
    static std::mutex mutex;
    static const bool threadSafe = [] {
        fftwf_make_planner_thread_safe();
        return true;
    }();
    (void)threadSafe;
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
