/*
 * Gathers the DSP and data-file headers the render code calls and gives their handle types short
 * aliases. The inline helper builds biquad coefficients from five plain floats.
 */
#pragma once
// The DSP and data-file interfaces the render layer is built on, and the
// handle names it uses for them.

#include "engine/render/RenderTypes.h"
#include "pexa/convolution/px_convolution.h"
#include "pexa/px_biquad.h"
#include "pexa/px_delay.h"
#include "pexa/px_detector.h"
#include "pexa/px_gate_gain.h"
#include "pexa/px_helpers.h"
#include "pexa/px_ramp_generator.h"
#include "pexa/px_spatial.h"
#include "vellserial/px_hpc.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

using px_ramp_handle = px_ramp_generator*;
using px_delay_handle = px_delay_processor*;
using px_vardelay_handle = px_vardelay_processor*;
using px_gate_handle = px_gate_gain*;
using px_biquad_generator_handle = px_biquad_coefficient_generator*;
using px_biquad_processor_handle = px_biquad_processor*;
using px_peak_detector_handle = px_peak_detector*;
using px_rms_detector_handle = px_rms_detector*;
using px_hrir_handle = HrirHandle*;
using px_pbrir_bundle_handle = AvailablePbrirBundle*;

// The argument order is b0, b1, b2, a1, a2; for example (1, 0, 0, 0, 0) is the pass-through that
// HpcProcessor installs before the real shelf coefficients.
inline px_biquad_coefficients makeBiquadCoefficients(float b0, float b1, float b2, float a1, float a2)
{
    return px_biquad_coefficients{b0, b1, b2, a1, a2};
}
