#pragma once

// px_ interface of the PBRIR file (one per sample rate).
//
// Contract: px_available_pbrir_bundle_create runs on the thread that builds an engine; it reads
// the whole file and allocates. The lookup functions only read the bundle's immutable data: they
// take no lock, allocate nothing, never throw and may run on the audio thread. Everything they
// return points into the bundle and stays valid until px_available_pbrir_bundle_destroy.
// Position arguments are widened to (azimuth, elevation, distance 1) and replaced by the
// nearest position the file offers.

#include "vellserial/px_dat.h"

#include <cstdint>

namespace quolt::pexa
{
class Pbrir;
}

// Same values as quolt::vellserial::PbrirPartType.
enum class PbrirPartType : int32_t
{
    Direct = 0,
    Room = 1,
};

// A loudspeaker direction in whole degrees.
struct PbrirSpeaker
{
    int32_t azimuth;
    int32_t elevation;
};

struct AvailablePbrirBundle
{
    DatFileLoadResult result;
    quolt::pexa::Pbrir* pbrir;  // owned; the handle for the lookup functions
    PbrirSpeaker* positions;    // owned; non-LFE positions in file order
    uint64_t positionCount;
    bool hasLfe;
    int32_t lfeId;  // 0 without an LFE set
    int32_t directOrientationResolution;
    int32_t roomOrientationResolution;
};

struct PbrirIr
{
    DatFileLoadResult result;
    uint64_t channelCount;
    uint64_t sampleCount;  // per channel
    float** channels;      // channelCount pointers into the bundle
};

// Results: 0; 1 file cannot be opened; 2 not a readable PBRIR file; 4 sampleRate not offered
// (also when a part lacks a PCM for one of the file's rates). Never null.
AvailablePbrirBundle* px_available_pbrir_bundle_create(const char* path, int32_t sampleRate);
void px_available_pbrir_bundle_destroy(AvailablePbrirBundle* bundle);

// Result 3 (zeroed data) for a missing set or orientation, 1 for a null handle.
PbrirIr px_pbrir_create_from_position(const quolt::pexa::Pbrir* pbrir, const PbrirSpeaker* position,
                                      PbrirPartType part, int32_t listenerOrientation);
PbrirIr px_pbrir_create_from_id(const quolt::pexa::Pbrir* pbrir, int32_t id, PbrirPartType part,
                                int32_t listenerOrientation);
IntResult px_pbrir_get_room_part_delay_in_samples_from_position(const quolt::pexa::Pbrir* pbrir,
                                                                const PbrirSpeaker* position,
                                                                int32_t listenerOrientation);
IntResult px_pbrir_get_room_part_delay_in_samples_from_id(const quolt::pexa::Pbrir* pbrir, int32_t id,
                                                          int32_t listenerOrientation);
IntResult px_pbrir_get_itd_from_position(const quolt::pexa::Pbrir* pbrir, const PbrirSpeaker* position,
                                         int32_t listenerOrientation);
IntResult px_pbrir_get_itd_from_id(const quolt::pexa::Pbrir* pbrir, int32_t id, int32_t listenerOrientation);
DatVersion px_pbrir_get_version(const quolt::pexa::Pbrir* pbrir);
