#pragma once
// An IR transformed ahead of time for the cross-faded convolvers of the
// direct and room paths, so that handing it over on the audio thread costs
// no transform. Create and destroy off the audio thread; the holder keeps the
// record alive while any path may still use it. See RenderTypes.h.

#include "engine/render/RenderTypes.h"

extern "C" {

typedef struct px_prepared_ir px_prepared_ir;

// Transforms ir for the channel bank's convolutions of this block size,
// capacity and mode (a px_convolution mode), in the levels they split it into;
// samples beyond the capacity are ignored. A path takes it only when they
// convolve it in one level with the path's mode. Null on failure.
px_prepared_ir* px_prepared_ir_create(int blockSize, int capacity, int mode, const float* ir, size_t length);
void px_prepared_ir_destroy(px_prepared_ir* ir);

}  // extern "C"
