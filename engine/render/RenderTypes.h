#pragma once
// Plain records shared by the px_ render layer.
//
// Ownership: every create function returns a record that the caller owns and
// releases with the matching destroy function (null is ignored). Create
// functions allocate and return null on failure; they never throw. Every other
// function runs on the thread that processes the engine (the audio thread),
// allocates nothing, locks nothing and never throws.

#include <cstddef>
#include <cstdint>

extern "C" {

// A pair of N-sample buffers, one per ear.
typedef struct px_stereo {
    float* left;
    float* right;
} px_stereo;

// A pair of read-only IR channels, one per ear.
typedef struct px_ir_pair {
    const float* left;
    const float* right;
} px_ir_pair;

}  // extern "C"

namespace quolt::mirova::render {

// Zeroed, 32-byte aligned float storage for render records.
float* allocateFloats(std::size_t count);
void freeFloats(float* p) noexcept;

}  // namespace quolt::mirova::render
