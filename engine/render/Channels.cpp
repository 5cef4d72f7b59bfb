#include "engine/render/Channels.h"

#include <algorithm>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

px_channels* createBank(int sampleRate, size_t blockSize, size_t channelCount, bool hasLfe, int lfeIndex)
{
    auto* bank = new (std::nothrow) px_channels{};
    if (bank == nullptr)
        return nullptr;
    try {
        bank->sampleRate = sampleRate;
        bank->blockSize = blockSize;
        bank->hasLfe = hasLfe && lfeIndex >= 0 && static_cast<size_t>(lfeIndex) < channelCount;
        bank->lfeIndex = lfeIndex;
        bank->soloMute = px_solo_mute_manager_create(channelCount);
        bank->channels = new px_base_channel*[channelCount == 0 ? 1 : channelCount]();
        bank->channelCount = channelCount;
        bank->scratch.left = allocateFloats(blockSize);
        bank->scratch.right = allocateFloats(blockSize);
        if (bank->soloMute == nullptr)
            throw std::bad_alloc();
        for (size_t i = 0; i < channelCount; ++i) {
            const bool isLfe = bank->hasLfe && i == static_cast<size_t>(lfeIndex);
            bank->channels[i] = px_base_channel_create(sampleRate, blockSize, isLfe ? 1 : 0);
            if (bank->channels[i] == nullptr)
                throw std::bad_alloc();
        }
    } catch (...) {
        px_channels_destroy(bank);
        return nullptr;
    }
    return bank;
}

}  // namespace

extern "C" {

px_channels* px_channels_create_with_lfe(int sampleRate, size_t blockSize, size_t channelCount, int lfeIndex)
{
    return createBank(sampleRate, blockSize, channelCount, true, lfeIndex);
}

px_channels* px_channels_create_without_lfe(int sampleRate, size_t blockSize, size_t channelCount)
{
    return createBank(sampleRate, blockSize, channelCount, false, 0);
}

void px_channels_destroy(px_channels* bank)
{
    if (bank == nullptr)
        return;
    if (bank->channels != nullptr) {
        for (size_t i = 0; i < bank->channelCount; ++i)
            px_base_channel_destroy(bank->channels[i]);
        delete[] bank->channels;
    }
    px_solo_mute_manager_destroy(bank->soloMute);
    freeFloats(bank->scratch.left);
    freeFloats(bank->scratch.right);
    delete bank;
}

void px_channels_process(px_channels* bank, float* const* inputs, px_stereo output, size_t count) noexcept
{
    count = std::min<size_t>(count, bank->blockSize);
    std::fill_n(output.left, count, 0.0f);
    std::fill_n(output.right, count, 0.0f);
    for (size_t c = 0; c < bank->channelCount; ++c) {
        px_base_channel_process(bank->channels[c], inputs[c], bank->scratch, count);
        const float* sl = bank->scratch.left;
        const float* sr = bank->scratch.right;
        for (size_t i = 0; i < count; ++i) {
            output.left[i] += sl[i];
            output.right[i] += sr[i];
        }
    }
}

void px_channels_ambience(px_channels* bank, int ambience) noexcept
{
    bank->ambience = ambience;
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_ambience(bank->channels[c], static_cast<float>(ambience));
}

void px_channels_itd_scale_factor(px_channels* bank, int percent) noexcept
{
    bank->itdScaleFactor = percent;
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_itd_scale_factor(bank->channels[c], static_cast<float>(percent));
}

void px_channels_channel_set_solo(px_channels* bank, size_t index, bool solo) noexcept
{
    px_solo_mute_manager_set_solo(bank->soloMute, index, solo);
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_enabled(bank->channels[c], px_solo_mute_manager_is_channel_enabled(bank->soloMute, c));
}

void px_channels_channel_set_mute(px_channels* bank, size_t index, bool mute) noexcept
{
    px_solo_mute_manager_set_mute(bank->soloMute, index, mute);
    if (index < bank->channelCount)
        px_base_channel_enabled(bank->channels[index], px_solo_mute_manager_is_channel_enabled(bank->soloMute, index));
}

void px_channels_channel_set_itd_in_samples(px_channels* bank, size_t index, float itdSamples) noexcept
{
    px_base_channel_itd_in_samples(bank->channels[index], itdSamples);
}

void px_channels_channel_set_room_part_delay_in_samples(px_channels* bank, size_t index, float delaySamples) noexcept
{
    px_base_channel_room_part_delay_in_samples(bank->channels[index], delaySamples);
}

void px_channels_update_direct_ir(px_channels* bank, size_t index, px_ir_pair ir, size_t length) noexcept
{
    px_base_channel_update_direct_ir(bank->channels[index], ir, length);
}

void px_channels_update_room_ir(px_channels* bank, size_t index, px_ir_pair ir, size_t length) noexcept
{
    px_base_channel_update_room_ir(bank->channels[index], ir, length);
}

bool px_channels_update_direct_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                           const px_prepared_ir* right) noexcept
{
    return px_base_channel_update_direct_prepared_ir(bank->channels[index], left, right);
}

bool px_channels_update_room_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                         const px_prepared_ir* right) noexcept
{
    return px_base_channel_update_room_prepared_ir(bank->channels[index], left, right);
}

void px_channels_lfe_boosted(px_channels* bank, bool boosted) noexcept
{
    if (bank->hasLfe)
        px_base_channel_boosted(bank->channels[bank->lfeIndex], boosted);
}

}  // extern "C"
