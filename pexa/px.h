#ifndef PEXA_PX_H
#define PEXA_PX_H

/* The DSP library's C interface: one header per object family. */

#include "pexa/px_biquad.h"
#include "pexa/px_delay.h"
#include "pexa/px_detector.h"
#include "pexa/px_gate_gain.h"
#include "pexa/px_helpers.h"
#include "pexa/px_ramp_generator.h"
#include "pexa/px_spatial.h"

#endif
