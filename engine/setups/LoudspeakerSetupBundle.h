#pragma once

// C interface to the loudspeaker-setup parser.
//
// A bundle and all its records are owned by the bundle; free it with
// px_loudspeaker_setup_bundle_destroy (null is ignored). The create functions never return null
// and never throw: on failure the bundle is empty and its status tells why. They allocate and
// may be called from any thread; they are not meant for the audio thread.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    PX_LOUDSPEAKER_SETUP_SUCCESS = 0,
    PX_LOUDSPEAKER_SETUP_FILE_NOT_FOUND = 1,
    PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED = 2,
    PX_LOUDSPEAKER_SETUP_MISSING_NODE = 3,
    PX_LOUDSPEAKER_SETUP_INVALID_NODE_DATA_TYPE = 4,
    PX_LOUDSPEAKER_SETUP_INVALID_VERSION_STRING = 5
};

typedef struct px_loudspeaker
{
    char* label;            // zero-terminated
    uint64_t labelSize;     // including the terminator
    float azimuth;          // degrees, negative to the listener's left
    float elevation;        // degrees, positive upward
    bool isLfe;
} px_loudspeaker;

typedef struct px_loudspeaker_setup
{
    char* name;             // zero-terminated
    uint64_t nameSize;      // including the terminator
    px_loudspeaker* loudspeakers;   // in input-channel order
    uint64_t loudspeakerCount;
} px_loudspeaker_setup;

typedef struct px_loudspeaker_setup_version
{
    int32_t major;
    int32_t minor;
    int32_t patch;
} px_loudspeaker_setup_version;

typedef struct px_loudspeaker_setup_bundle
{
    int32_t status;         // PX_LOUDSPEAKER_SETUP_*
    px_loudspeaker_setup_version version;
    px_loudspeaker_setup* setups;
    uint64_t setupCount;
} px_loudspeaker_setup_bundle;

// A null text counts as malformed content.
px_loudspeaker_setup_bundle* px_loudspeaker_setup_bundle_create_from_string(const char* yamlText);
// Status 1 when the path names no file, 2 when the file cannot be read or parsed.
px_loudspeaker_setup_bundle* px_loudspeaker_setup_bundle_create_from_file(const char* path);
void px_loudspeaker_setup_bundle_destroy(px_loudspeaker_setup_bundle* bundle);

#ifdef __cplusplus
}
#endif
