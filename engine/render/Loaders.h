#pragma once
// IR selection for a loudspeaker and a head rotation.
//
// The HRIR loader looks up the direct IR and the ITD of the rotated source
// direction on the HRIR grid. The PBRIR loader adds the room part and the
// room-part delay of the listener orientation nearest to the rotated head.
// Lookups read data loaded at create time: on the audio thread they allocate
// nothing, lock nothing and never throw (a failed lookup reports a result).
// See RenderTypes.h for ownership. A loader either reads the files itself or
// holds references to the process-wide copies of DataCache.h; its lookups
// only read the data either way.

#include "engine/render/DataCache.h"
#include "engine/render/DownMix.h"
#include "engine/render/Dsp.h"

extern "C" {

typedef struct px_hrir_loader {
    px_polar_position sourcePosition;  // starts (0, 0, 1)
    px_rotation headRotation;          // starts (0, 0, 0)
    px_hrir_handle hrir;
    px_shared_hrir* shared;  // when set, hrir is its read-only copy and is released with it
} px_hrir_loader;

typedef struct px_pbrir_loader {
    px_hrir_loader* hrirLoader;
    px_pbrir_bundle_handle bundle;  // may be null or failed: room lookups then give FileNotFound
    int32_t sampleRate;
    px_rotation headRotation;
    px_shared_pbrir* shared;  // when set, bundle is its read-only copy and is released with it
} px_pbrir_loader;

// An IR pair and its length; the channels point into the loaded data and stay
// valid while the loader lives.
typedef struct px_loaded_ir {
    DatFileLoadResult result;
    px_ir_pair ir;
    size_t length;
} px_loaded_ir;

typedef struct px_loaded_value {
    DatFileLoadResult result;
    int32_t value;
} px_loaded_value;

// Everything one loudspeaker needs for one head rotation.
typedef struct px_ir_selection {
    px_loaded_ir direct;
    int32_t itdSamples;
    int32_t orientationKey;
    px_loaded_ir room;
    px_loaded_value roomPartDelay;
} px_ir_selection;

// Null when the HRIR set "Quolt" cannot be opened at the sample rate.
px_hrir_loader* px_hrir_loader_create(const char* hrirPath, int sampleRate);
void px_hrir_loader_destroy(px_hrir_loader* loader);
void px_hrir_loader_set_source_position(px_hrir_loader* loader, px_polar_position position) noexcept;
void px_hrir_loader_set_head_rotation(px_hrir_loader* loader, px_rotation rotation) noexcept;
px_loaded_ir px_hrir_loader_get_hrir(const px_hrir_loader* loader) noexcept;
int32_t px_hrir_loader_get_itd(const px_hrir_loader* loader) noexcept;

// Null when the HRIR handle fails; an unusable PBRIR file shows on use.
px_pbrir_loader* px_pbrir_loader_create(const char* pbrirPath, const char* hrirPath, int sampleRate);
// The same over the process-wide copies of the files: loaders of unchanged
// files at one rate share one copy. Failures as for px_pbrir_loader_create.
px_pbrir_loader* px_pbrir_loader_create_shared(const char* pbrirPath, const char* hrirPath, int sampleRate);
// Identifies the data the loader's IR samples come from: equal for loaders over
// the same shared copies, never reused within the process; 0 for a loader that
// read the files itself.
uint64_t px_pbrir_loader_data_id(const px_pbrir_loader* loader) noexcept;
void px_pbrir_loader_destroy(px_pbrir_loader* loader);
void px_pbrir_loader_set_head_rotation(px_pbrir_loader* loader, px_rotation rotation) noexcept;
// Listener-orientation key of the room parts for the current head rotation.
int32_t px_pbrir_loader_orientation_key(const px_pbrir_loader* loader) noexcept;
px_loaded_ir px_pbrir_loader_get_direct(px_pbrir_loader* loader, PbrirSpeaker position) noexcept;
px_loaded_ir px_pbrir_loader_get_lfe_direct(px_pbrir_loader* loader) noexcept;
px_loaded_ir px_pbrir_loader_get_room(const px_pbrir_loader* loader, PbrirSpeaker position) noexcept;
px_loaded_ir px_pbrir_loader_get_lfe_room(const px_pbrir_loader* loader) noexcept;
px_loaded_value px_pbrir_loader_get_room_part_delay(const px_pbrir_loader* loader, PbrirSpeaker position) noexcept;
px_loaded_value px_pbrir_loader_get_lfe_room_part_delay(const px_pbrir_loader* loader) noexcept;
int32_t px_pbrir_loader_get_itd(px_pbrir_loader* loader, PbrirSpeaker position) noexcept;
int32_t px_pbrir_loader_get_lfe_itd(px_pbrir_loader* loader) noexcept;
// Room part of one loudspeaker (position ignored when isLfe) for an explicit
// listener-orientation key.
px_loaded_ir px_pbrir_loader_get_room_for_orientation(const px_pbrir_loader* loader, PbrirSpeaker position,
                                                      bool isLfe, int32_t orientationKey) noexcept;
// Direct IR of the grid point nearest to an explicit direction (no rotation).
px_loaded_ir px_pbrir_loader_get_direct_at(const px_pbrir_loader* loader, float azimuth, float elevation) noexcept;
// Room orientation resolution in degrees; 0 when the PBRIR bundle is unusable.
int32_t px_pbrir_loader_room_resolution(const px_pbrir_loader* loader) noexcept;
// All lookups for one loudspeaker (position ignored when isLfe) at the
// loader's head rotation.
px_ir_selection px_pbrir_loader_select(px_pbrir_loader* loader, PbrirSpeaker position, bool isLfe) noexcept;

}  // extern "C"
