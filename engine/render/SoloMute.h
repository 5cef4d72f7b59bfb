#pragma once
// Solo and mute flags of the channel bank. A channel is enabled when it is
// soloed, or when nothing is soloed and it is not muted.
// See RenderTypes.h for ownership and threading.

#include "engine/render/RenderTypes.h"

extern "C" {

typedef struct px_solo_mute_manager {
    size_t channelCount;
    uint8_t* mute;
    uint8_t* solo;
    int64_t soloCount;
} px_solo_mute_manager;

px_solo_mute_manager* px_solo_mute_manager_create(size_t channelCount);
void px_solo_mute_manager_destroy(px_solo_mute_manager* manager);
// Out-of-range indices are ignored.
void px_solo_mute_manager_set_mute(px_solo_mute_manager* manager, size_t index, bool mute) noexcept;
void px_solo_mute_manager_set_solo(px_solo_mute_manager* manager, size_t index, bool solo) noexcept;
bool px_solo_mute_manager_is_channel_enabled(const px_solo_mute_manager* manager, size_t index) noexcept;

}  // extern "C"
