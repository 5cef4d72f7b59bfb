#ifndef PEXA_PX_CONVOLUTION_H
#define PEXA_PX_CONVOLUTION_H

/* Zero-latency partitioned convolution of one input stream with one impulse response (IR).
 * Output = exact linear convolution of the input with the IR at unity gain, from the first call.
 *
 * Ownership: create returns a handle the caller owns and frees with the matching destroy (null
 * is ignored). create allocates everything and plans the FFTs: call it off the audio thread.
 * No exception crosses this interface: create returns null when the arguments are unusable
 * (block size not a power of two, capacity below 1) or memory runs out.
 * Threads: process runs on the audio thread and neither allocates nor locks. set_ir copies the
 * IR (the caller's array need only live for the call); it must not run at the same time as
 * process on the same handle (same thread, or serialised by the caller). For the plain
 * convolution set_ir transforms the IR at once (about one FFT per partition); the cross-faded
 * one only copies it and swaps it in, with a linear fade, at the next process call.
 * Every process call passes exactly the block size; input and output must not overlap. A call
 * with another count writes silence. IR samples beyond the capacity are ignored. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Values of ConvolutionMode. */
typedef int ConvolutionMode;
enum {
    PX_CONVOLUTION_MODE_UNIFORM = 0,        /* uniform partitions only */
    PX_CONVOLUTION_MODE_NON_UNIFORM_8 = 1,  /* head of 16*B, tail partitions of 8*B */
    PX_CONVOLUTION_MODE_NON_UNIFORM_32 = 2, /* head of 64*B, tail partitions of 32*B */
    PX_CONVOLUTION_MODE_AUTOMATIC = 3       /* chosen from B and the capacity; other values act as this */
};

typedef struct px_convolution px_convolution;
typedef px_convolution* px_convolution_handle;
typedef struct px_crossfade_convolution px_crossfade_convolution;
typedef px_crossfade_convolution* px_crossfade_convolution_handle;

px_convolution_handle px_convolution_create(int block_size, int ir_capacity, ConvolutionMode mode);
void px_convolution_destroy(px_convolution_handle handle);
void px_convolution_process(px_convolution_handle handle, const float* input, float* output, size_t count);
void px_convolution_set_ir(px_convolution_handle handle, const float* ir, size_t length);

/* crossfade_length in samples; the fade lasts block_size * ceil(crossfade_length / block_size). */
px_crossfade_convolution_handle px_crossfade_convolution_create(int block_size, int ir_capacity,
                                                                ConvolutionMode mode, int crossfade_length);
void px_crossfade_convolution_destroy(px_crossfade_convolution_handle handle);
void px_crossfade_convolution_process(px_crossfade_convolution_handle handle, const float* input, float* output,
                                      size_t count);
void px_crossfade_convolution_set_ir(px_crossfade_convolution_handle handle, const float* ir, size_t length);

#ifdef __cplusplus
}
#endif

#endif
