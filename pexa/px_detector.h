#ifndef PEXA_PX_DETECTOR_H
#define PEXA_PX_DETECTOR_H

/* Peak and RMS level detectors for meters.
 * Ownership: create returns a handle the caller owns and frees with the matching destroy
 * (null is ignored). Only create allocates; process runs on the audio thread without
 * allocation or locks. Getters are plain reads: another thread may see any recent value.
 * No exception crosses this interface: create returns null on failure. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct px_peak_detector px_peak_detector;
typedef struct px_rms_detector px_rms_detector;

/* Holds the largest magnitude for hold_length samples, then drops to the current magnitude. */
px_peak_detector* px_peak_detector_create(size_t hold_length);
void px_peak_detector_destroy(px_peak_detector* detector);
void px_peak_detector_process(px_peak_detector* detector, const float* samples, size_t count);
/* Linear magnitude; 0 for a null handle. */
float px_peak_detector_get_peak(const px_peak_detector* detector);

/* RMS over consecutive windows of window_length samples. */
px_rms_detector* px_rms_detector_create(size_t window_length);
void px_rms_detector_destroy(px_rms_detector* detector);
void px_rms_detector_process(px_rms_detector* detector, const float* samples, size_t count);
/* RMS of the last complete window; 0 before the first one and for a null handle. */
float px_rms_detector_get_rms(const px_rms_detector* detector);

#ifdef __cplusplus
}
#endif

#endif
