#pragma once

// px_ interface of the HRIR file.
//
// Contract: px_hrir_create runs on the thread that builds an engine; it reads the file, copies
// one set at one sample rate and allocates. px_hrir_get and px_hrir_get_itd only read the set:
// constant time, no lock, no allocation, never throw; they may run on the audio thread. The
// pointers px_hrir_get returns stay valid until px_hrir_destroy.

#include "vellserial/px_dat.h"

#include <cstdint>

namespace quolt::vellserial
{
class HrirDat;
class IHrirSet;
}

struct HrirHandle
{
    DatFileLoadResult result;
    quolt::vellserial::HrirDat* reader;  // owned
    quolt::vellserial::IHrirSet* set;    // owned
};

struct HrirIr
{
    uint64_t sampleCount;  // per channel
    const float* left;
    const float* right;
};

// Results: 0; 1 file cannot be opened; 2 not a readable HRIR file, or a set whose grid cannot
// be indexed or whose responses are not two-channel; 3 no set of that name (compared byte for
// byte); 4 a grid point lacks the PCM or ITD of sampleRate. Never null.
HrirHandle* px_hrir_create(const char* path, const char* setName, int32_t sampleRate);
void px_hrir_destroy(HrirHandle* handle);

// Angles in degrees, truncated toward zero and snapped to the nearest grid point. A null set
// gives an empty record (0 for the ITD).
HrirIr px_hrir_get(const quolt::vellserial::IHrirSet* set, float azimuth, float elevation);
int32_t px_hrir_get_itd(const quolt::vellserial::IHrirSet* set, float azimuth, float elevation);
DatVersion px_hrir_get_version(const quolt::vellserial::HrirDat* reader);
