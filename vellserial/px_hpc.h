#pragma once

// px_ interface of the headphone-correction file.
//
// Contract: every function opens the file itself, reads it whole, copies what it returns and
// releases the reader before returning; none keeps state, none throws. They run on the thread
// that builds an engine or constructs the processor, never on the audio thread.

#include "vellserial/px_dat.h"

#include <cstdint>

// 0: linear phase (the variant with phaseFlag true); 1: minimum phase (phaseFlag false), which
// the engine uses; 2 is rejected with result 5.
enum class FilterType : int32_t
{
    LinearPhase = 0,
    MinimumPhase = 1,
    Mixed = 2,
};

struct MonoIr
{
    uint64_t length;  // samples
    float* samples;   // owned; null when length is 0
};

struct HpcIr
{
    DatFileLoadResult result;
    MonoIr* ir;  // owned; null on failure
};

struct AvailableHpcBundle
{
    DatFileLoadResult result;
    px_string** names;  // owned array of owned strings, file order
    uint64_t count;
};

// Results: 0 (channel 0 of the model's filter; length 0 when no variant has the phase);
// 1 file cannot be opened; 2 not a readable HPC file; 3 no model of that name; 4 no filter
// for sampleRate; 5 filter type other than 0 or 1 (the file is not touched). Never null.
HpcIr* px_hpc_create(const char* path, const char* modelName, FilterType type, int32_t sampleRate);
void px_hpc_destroy(HpcIr* ir);

// Results 0, 1 or 2.
VersionResult px_hpc_get_version(const char* path);
AvailableHpcBundle* px_available_hpc_bundle_create(const char* path);
void px_available_hpc_bundle_destroy(AvailableHpcBundle* bundle);
