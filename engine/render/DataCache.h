#pragma once
// Process-wide copies of the immutable data read from the data files: one copy
// per file (canonical path), sample rate and, for the HPC file, model, shared
// by every engine of the process and by the rebuilds of one.
//
// Acquiring returns a reference to the cached copy when the file's
// modification time and size are those it had when the copy was read;
// otherwise the file is read now. A read that fails returns its result just as
// an uncached read would and is never answered from an older copy; failures
// are not cached. The cache holds its copies weakly: a copy lives while a
// reference to it does, so its memory goes back with the last engine using it.
//
// Threads: acquire and release run on build threads, never on the audio thread
// (acquire stats and reads files, allocates and locks). Concurrent acquires of
// one key wait for a single read; other keys are read in parallel. The data
// behind a reference is immutable and may be read from any thread, the audio
// thread included, while the reference is held. Nothing throws; acquire
// returns null only when memory runs out, and release accepts null.

#include "vellserial/px_hpc.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

#include <cstdint>

extern "C" {

typedef struct px_shared_hrir px_shared_hrir;
typedef struct px_shared_pbrir px_shared_pbrir;
typedef struct px_shared_hpc px_shared_hpc;

// What the cache holds at the moment, for tests and diagnostics.
typedef struct px_data_cache_stats {
    uint64_t reads;       // files read (successfully) through the cache since the process started
    uint64_t liveCopies;  // copies some reference still holds
} px_data_cache_stats;

// One set of an HRIR file at one rate (px_hrir_create).
px_shared_hrir* px_shared_hrir_acquire(const char* path, const char* setName, int32_t sampleRate);
void px_shared_hrir_release(px_shared_hrir* ref);
const HrirHandle* px_shared_hrir_get(const px_shared_hrir* ref) noexcept;
// Identifies the copy: equal for references to one copy, never reused within
// the process, 0 for a failed read.
uint64_t px_shared_hrir_id(const px_shared_hrir* ref) noexcept;

// The PBRIR bundle of a file at one rate (px_available_pbrir_bundle_create).
px_shared_pbrir* px_shared_pbrir_acquire(const char* path, int32_t sampleRate);
void px_shared_pbrir_release(px_shared_pbrir* ref);
const AvailablePbrirBundle* px_shared_pbrir_get(const px_shared_pbrir* ref) noexcept;
uint64_t px_shared_pbrir_id(const px_shared_pbrir* ref) noexcept;

// The filter of one headphone model at one rate (px_hpc_create).
px_shared_hpc* px_shared_hpc_acquire(const char* path, const char* modelName, FilterType type, int32_t sampleRate);
void px_shared_hpc_release(px_shared_hpc* ref);
const HpcIr* px_shared_hpc_get(const px_shared_hpc* ref) noexcept;

px_data_cache_stats px_data_cache_get_stats(void);

}  // extern "C"
