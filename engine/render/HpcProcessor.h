#pragma once
// Headphone-correction processor of one ear: convolution with the model's
// correction IR (or the input x 0.8 when no model is loaded), then a 200 Hz
// low shelf and an 8 kHz high shelf that the filter flag switches in and out.
// Both stages switch at sample resolution. See RenderTypes.h for ownership
// and threading.

#include "engine/render/Dsp.h"

extern "C" {

typedef struct px_hpc_processor_config {
    int32_t sampleRate;
    uint64_t blockSize;
    const float* ir;  // may be null when irLength is 0
    uint64_t irLength;
} px_hpc_processor_config;

typedef struct px_hpc_shelf_gains {
    float lowShelfDb;
    float highShelfDb;
} px_hpc_shelf_gains;

typedef struct px_hpc_processor {
    px_convolution_handle convolver;
    px_biquad_generator_handle lowShelfGenerator;
    px_biquad_processor_handle lowShelf;
    px_biquad_generator_handle highShelfGenerator;
    px_biquad_processor_handle highShelf;
    float* irBuffer;      // irCapacity samples: the IR followed by zeros
    float* dryBuffer;     // blockSize samples
    float* filterBuffer;  // blockSize samples
    int32_t sampleRate;
    uint64_t blockSize;
    uint64_t irCapacity;  // 103 ms
    bool hasModel;
    bool filterActive;
    float fadeStep;
    float modelFade;
    float filterFade;
} px_hpc_processor;

px_hpc_processor* px_hpc_processor_create(const px_hpc_processor_config* config, int filterActive,
                                          px_hpc_shelf_gains gains);
void px_hpc_processor_destroy(px_hpc_processor* p);
// In place; count must equal the block size.
void px_hpc_processor_process(px_hpc_processor* p, float* samples, size_t count) noexcept;
// Loads a correction IR (truncated to 103 ms), or with null removes the model.
void px_hpc_processor_model(px_hpc_processor* p, const float* ir, size_t length) noexcept;
void px_hpc_processor_ls_gain(px_hpc_processor* p, float gainDb) noexcept;
void px_hpc_processor_hs_gain(px_hpc_processor* p, float gainDb) noexcept;
void px_hpc_processor_filter_active(px_hpc_processor* p, bool active) noexcept;

}  // extern "C"
