/*
 * Keeps per-channel mute and solo flags plus a running count of soloed channels, so the enabled
 * check never scans the arrays.
 */
#include "engine/render/SoloMute.h"

#include <new>

extern "C" {

px_solo_mute_manager* px_solo_mute_manager_create(size_t channelCount)
{
    auto* manager = new (std::nothrow) px_solo_mute_manager{};
    if (manager == nullptr)
        return nullptr;
    // The value-initialized arrays start every channel unmuted and unsoloed.
    manager->mute = new (std::nothrow) uint8_t[channelCount + 1]();
    manager->solo = new (std::nothrow) uint8_t[channelCount + 1]();
    // Destroy copes with a missing array, since delete[] of null does nothing. channelCount is set
    // only after both arrays exist.
    if (manager->mute == nullptr || manager->solo == nullptr) {
        px_solo_mute_manager_destroy(manager);
        return nullptr;
    }
    manager->channelCount = channelCount;
    return manager;
}

void px_solo_mute_manager_destroy(px_solo_mute_manager* manager)
{
    if (manager == nullptr)
        return;
    delete[] manager->mute;
    delete[] manager->solo;
    delete manager;
}

void px_solo_mute_manager_set_mute(px_solo_mute_manager* manager, size_t index, bool mute) noexcept
{
    if (index < manager->channelCount)
        manager->mute[index] = mute ? 1 : 0;
}

void px_solo_mute_manager_set_solo(px_solo_mute_manager* manager, size_t index, bool solo) noexcept
{
    // Setting a solo to its current state returns early, so soloCount counts each soloed channel
    // once. For example, soloing channel 2 twice leaves the count at 1.
    if (index >= manager->channelCount || (manager->solo[index] != 0) == solo)
        return;
    manager->solo[index] = solo ? 1 : 0;
    manager->soloCount += solo ? 1 : -1;
}

bool px_solo_mute_manager_is_channel_enabled(const px_solo_mute_manager* manager, size_t index) noexcept
{
    if (index >= manager->channelCount)
        return false;
    // Solo overrides mute: a soloed channel is enabled even when muted, and while any channel is
    // soloed, every unsoloed channel is disabled.
    return manager->solo[index] != 0 || (manager->soloCount == 0 && manager->mute[index] == 0);
}

}  // extern "C"
