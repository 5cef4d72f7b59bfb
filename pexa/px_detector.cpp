/*
 * Wraps the peak and RMS detectors as opaque C handles. process feeds samples into the detector's
 * running state and the getters read the current result, so a meter calls process on each block
 * and then reads the level. A null handle or a null sample pointer makes a call do nothing.
 */
#include "pexa/px_detector.h"

#include "pexa/PxHandle.h"
#include "pexa/dynamics/Detectors.h"

using quolt::pexa::detail::createHandle;

struct px_peak_detector : quolt::pexa::detail::PxHandle<quolt::pexa::PeakDetector> {
    using PxHandle::PxHandle;
};

struct px_rms_detector : quolt::pexa::detail::PxHandle<quolt::pexa::RmsDetector> {
    using PxHandle::PxHandle;
};

extern "C" {

px_peak_detector* px_peak_detector_create(size_t hold_length) { return createHandle<px_peak_detector>(hold_length); }

void px_peak_detector_destroy(px_peak_detector* detector) { delete detector; }

void px_peak_detector_process(px_peak_detector* detector, const float* samples, size_t count)
{
    if (detector && samples)
        detector->impl.process(samples, count);
}

// A null handle reads as 0, the same as silence.
float px_peak_detector_get_peak(const px_peak_detector* detector) { return detector ? detector->impl.getPeak() : 0.0f; }

px_rms_detector* px_rms_detector_create(size_t window_length) { return createHandle<px_rms_detector>(window_length); }

void px_rms_detector_destroy(px_rms_detector* detector) { delete detector; }

void px_rms_detector_process(px_rms_detector* detector, const float* samples, size_t count)
{
    if (detector && samples)
        detector->impl.process(samples, count);
}

float px_rms_detector_get_rms(const px_rms_detector* detector) { return detector ? detector->impl.getRms() : 0.0f; }

} // extern "C"
