/*
 * Owns one channel per loudspeaker and the matrix convolutions that mix all their feeds into one
 * binaural pair. In each process call every channel writes three feeds. On full blocks the bank
 * then convolves them with either the shared direct matrix or the two single-ear ones, plus the
 * room matrix, and finally shapes each ear's direct and room sums once. The fields
 * directSharedHeard, warmingBlocks and itdScaleApplied form a small state machine.
 * px_channels_itd_scale_factor starts or cancels a warm-up, process counts it down and swaps the
 * heard direct configuration, and applyItdScale gives the channels only the scale that
 * configuration allows.
 */
#include "engine/render/Channels.h"

#include "engine/render/PreparedIrImpl.h"
#include "pexa/convolution/LeveledMatrix.h"
#include "vellserial/DataSetLayout.h"

#include <algorithm>
#include <new>

using quolt::pexa::convolution::Channel;
using quolt::pexa::convolution::LeveledMatrix;
using quolt::pexa::convolution::Mode;
using quolt::pexa::convolution::modeFromConvolutionMode;

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

// The channels apply percent unless the shared direct matrix is heard, which
// needs 100 %.
void applyItdScale(px_channels* bank, int percent) noexcept
{
    // Example: with the shared matrix heard and a percent of 80, the value 100 is applied, because
    // the shared matrix convolves only the direct-left feeds. The early return skips touching
    // every channel when the value is unchanged.
    const int applied = bank->directSharedHeard ? 100 : percent;
    if (applied == bank->itdScaleApplied)
        return;
    bank->itdScaleApplied = applied;
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_itd_scale_factor(bank->channels[c], static_cast<float>(applied));
}

// Direct convolutions of one configuration into ears (overwritten).
void processDirect(px_channels* bank, bool shared, float* const* ears) noexcept
{
    if (shared) {
        // The shared matrix reads only feeds[0] and writes both ears; each single-ear matrix reads
        // its own feeds and writes one ear.
        bank->directShared->process(bank->feeds[0], ears);
    } else {
        bank->directLeft->process(bank->feeds[0], &ears[0]);
        bank->directRight->process(bank->feeds[1], &ears[1]);
    }
}

px_channels* createBank(int sampleRate, size_t blockSize, size_t channelCount, bool hasLfe, int lfeIndex)
{
    auto* bank = new (std::nothrow) px_channels{};
    if (bank == nullptr)
        return nullptr;
    try {
        bank->sampleRate = sampleRate;
        bank->blockSize = blockSize;
        // An LFE index outside 0 to channelCount-1 turns the LFE off. For example, lfeIndex 6 with
        // 6 channels gives hasLfe false, and px_channels_lfe_boosted then does nothing.
        bank->hasLfe = hasLfe && lfeIndex >= 0 && static_cast<size_t>(lfeIndex) < channelCount;
        bank->lfeIndex = lfeIndex;
        bank->soloMute = px_solo_mute_manager_create(channelCount);
        // At least one slot is allocated, and all slots start as null. channelCount is set only
        // after the array exists, so destroy's loop never walks an array that is missing.
        bank->channels = new px_base_channel*[channelCount == 0 ? 1 : channelCount]();
        bank->channelCount = channelCount;
        bank->scratch.left = allocateFloats(blockSize);
        bank->scratch.right = allocateFloats(blockSize);
        if (bank->soloMute == nullptr)
            throw std::bad_alloc();
        for (size_t i = 0; i < channelCount; ++i) {
            const bool isLfe = bank->hasLfe && i == static_cast<size_t>(lfeIndex);
            bank->channels[i] = px_base_channel_create_feeding(sampleRate, blockSize, isLfe ? 1 : 0);
            if (bank->channels[i] == nullptr)
                throw std::bad_alloc();
        }
        const int b = static_cast<int>(blockSize);
        // The matrices and feed arrays are sized for at least one input, as the array above is, so
        // a bank with zero channels still builds.
        const int n = static_cast<int>(std::max<size_t>(channelCount, 1));
        const int fade = static_cast<int>(px_path_crossfade_samples(sampleRate));
        const int direct = static_cast<int>(quolt::vellserial::directIrCapacity(sampleRate));
        const int room = static_cast<int>(quolt::vellserial::roomIrCapacity(sampleRate));
        const Mode directMode = modeFromConvolutionMode(PX_CHANNELS_DIRECT_CONVOLUTION_MODE);
        const Mode roomMode = modeFromConvolutionMode(PX_CHANNELS_ROOM_CONVOLUTION_MODE);
        // The second levels take turns over the blocks of a period: the shared direct
        // matrix's steps in blocks 0 to 2 (the left one's in 0 and 1, the right one's in 2
        // and 3), the room's in 1 to 3.
        bank->directShared = new LeveledMatrix(b, direct, directMode, fade, n, 2, 0);
        bank->directLeft = new LeveledMatrix(b, direct, directMode, fade, n, 1, 0);
        bank->directRight = new LeveledMatrix(b, direct, directMode, fade, n, 1, 2);
        bank->room = new LeveledMatrix(b, room, roomMode, fade, n, 2, 1);
        // The bank starts at 100 % with the shared matrix heard; until the first full block,
        // px_channels_itd_scale_factor can switch configurations without a warm-up.
        bank->itdScaleFactor = 100;
        bank->itdScaleApplied = 100;
        bank->directSharedHeard = true;
        // The history a direct configuration reads: its capacity, a second level's two
        // periods of pipeline and one more, and the ITD glide.
        const int pipeline = bank->directShared->getSplit() > 0 ? 3 * LeveledMatrix::kRatio * b : 0;
        // The history is rounded up to whole blocks and then two are added. Example: direct 4096,
        // b 512 and no split give (4096 + 0 + 511) / 512 + 2 = 8 + 2 = 10 blocks.
        bank->warmUpBlocks = (direct + pipeline + b - 1) / b + 2;
        for (int ear = 0; ear < 2; ++ear) {
            bank->earDirect[ear] = px_direct_create_unconvolved(sampleRate, blockSize);
            bank->earRoom[ear] = px_room_create_unconvolved(sampleRate, blockSize);
            bank->roomOutputs[ear] = allocateFloats(blockSize);
            if (bank->earDirect[ear] == nullptr || bank->earRoom[ear] == nullptr)
                throw std::bad_alloc();
        }
        for (auto& feed : bank->feeds) {
            // Each of the three feed arrays has n entries, the same number destroy frees; channel
            // c writes into entry c of each.
            feed = new float*[static_cast<size_t>(n)]();
            for (int i = 0; i < n; ++i)
                feed[i] = allocateFloats(blockSize);
        }
    } catch (...) {
        // Destroy handles the partly built bank; members not yet created are still null from the
        // value-initialisation.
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
    // channels is null when creation stopped before allocating it.
    if (bank->channels != nullptr) {
        for (size_t i = 0; i < bank->channelCount; ++i)
            px_base_channel_destroy(bank->channels[i]);
        delete[] bank->channels;
    }
    px_solo_mute_manager_destroy(bank->soloMute);
    freeFloats(bank->scratch.left);
    freeFloats(bank->scratch.right);
    delete bank->directShared;
    delete bank->directLeft;
    delete bank->directRight;
    delete bank->room;
    for (int ear = 0; ear < 2; ++ear) {
        px_direct_destroy(bank->earDirect[ear]);
        px_room_destroy(bank->earRoom[ear]);
        freeFloats(bank->roomOutputs[ear]);
    }
    for (float** feed : bank->feeds) {
        // A feed array is null when creation stopped before it.
        if (feed == nullptr)
            continue;
        for (size_t i = 0; i < std::max<size_t>(bank->channelCount, 1); ++i)
            freeFloats(feed[i]);
        delete[] feed;
    }
    delete bank;
}

void px_channels_process(px_channels* bank, float* const* inputs, px_stereo output, size_t count) noexcept
{
    // Longer counts are cut to blockSize, because every feed, scratch and room buffer holds
    // blockSize floats.
    count = std::min<size_t>(count, bank->blockSize);
    float** directLeft = bank->feeds[0];
    float** directRight = bank->feeds[1];
    float** room = bank->feeds[2];
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_feeds(bank->channels[c], inputs[c], {directLeft[c], directRight[c], room[c]}, count);
    // The matrices run only on exactly full blocks. A partial block, or a bank with no channels,
    // gives silence in the ears and the room outputs, but the shaping below still runs over count
    // samples.
    if (count == bank->blockSize && bank->channelCount > 0) {
        float* ears[2] = {output.left, output.right};
        processDirect(bank, bank->directSharedHeard, ears);
        if (bank->warmingBlocks > 0) {
            // The configuration to come runs on the same feeds, unheard.
            float* unheard[2] = {bank->scratch.left, bank->scratch.right};
            // The warming configuration writes into scratch only, so its history catches up
            // without being heard. Example: going from 100 % to 80 % after the start sets
            // warmUpBlocks, for instance 10. After 10 full blocks the single-ear matrices are
            // heard, and applyItdScale then gives the channels 80.
            processDirect(bank, !bank->directSharedHeard, unheard);
            if (--bank->warmingBlocks == 0) {
                bank->directSharedHeard = !bank->directSharedHeard;
                applyItdScale(bank, bank->itdScaleFactor);
            }
        }
        // The room matrix runs on every full block, whichever direct configuration is heard.
        bank->room->process(room, bank->roomOutputs);
        // From now on the matrices' histories hold signal, so a change of ITD scale needs a
        // warm-up.
        bank->started = true;
    } else {
        // As a path does with a partial block: its convolution gives silence.
        for (float* y : {output.left, output.right, bank->roomOutputs[0], bank->roomOutputs[1]})
            std::fill_n(y, count, 0.0f);
    }
    float* ears[2] = {output.left, output.right};
    for (int ear = 0; ear < 2; ++ear) {
        // Shaping runs once per ear on the convolved sums, and the shaped room part is then added
        // into that ear in place.
        px_direct_shape(bank->earDirect[ear], ears[ear], count);
        px_room_shape(bank->earRoom[ear], bank->roomOutputs[ear], count);
        for (size_t i = 0; i < count; ++i)
            ears[ear][i] += bank->roomOutputs[ear][i];
    }
}

void px_channels_ambience(px_channels* bank, int ambience) noexcept
{
    bank->ambience = ambience;
    for (int ear = 0; ear < 2; ++ear) {
        // The same ambience goes to both ears' shapers and to every channel.
        px_direct_ambience(bank->earDirect[ear], static_cast<float>(ambience));
        px_room_ambience(bank->earRoom[ear], static_cast<float>(ambience));
    }
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_ambience(bank->channels[c], static_cast<float>(ambience));
}

void px_channels_itd_scale_factor(px_channels* bank, int percent) noexcept
{
    bank->itdScaleFactor = percent;
    // Example, once the bank has started with the shared matrix heard: 80 starts a warm-up of
    // warmUpBlocks, or keeps one already counting, while the channels stay at 100. A value of 100
    // cancels any pending warm-up.
    const bool shareable = percent == 100;
    if (!bank->started) {
        // Nothing heard yet: every configuration's history is silence.
        bank->directSharedHeard = shareable;
        bank->warmingBlocks = 0;
        applyItdScale(bank, percent);
    } else if (bank->directSharedHeard) {
        // Scales other than 100 % wait until the single-ear matrices are warm.
        bank->warmingBlocks = shareable ? 0 : (bank->warmingBlocks > 0 ? bank->warmingBlocks : bank->warmUpBlocks);
    } else {
        // With the single-ear matrices heard, the scale is applied at once. Returning to 100 makes
        // the feeds equal again, and the shared matrix then warms for warmUpBlocks before it is
        // heard; any other value cancels a pending warm-up.
        applyItdScale(bank, percent);
        bank->warmingBlocks = shareable ? bank->warmUpBlocks : 0;
    }
}

int px_channels_applied_itd_scale_factor(const px_channels* bank) noexcept
{
    return bank->itdScaleApplied;
}

void px_channels_channel_set_solo(px_channels* bank, size_t index, bool solo) noexcept
{
    // A solo can enable or disable every other channel, so all channels are refreshed from the
    // manager.
    px_solo_mute_manager_set_solo(bank->soloMute, index, solo);
    for (size_t c = 0; c < bank->channelCount; ++c)
        px_base_channel_enabled(bank->channels[c], px_solo_mute_manager_is_channel_enabled(bank->soloMute, c));
}

void px_channels_channel_set_mute(px_channels* bank, size_t index, bool mute) noexcept
{
    px_solo_mute_manager_set_mute(bank->soloMute, index, mute);
    // A mute changes only its own channel. An index out of range still reaches the manager but
    // changes no channel.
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
    const int i = static_cast<int>(index);
    // Each direct IR goes into all three direct matrices, so whichever configuration is heard or
    // warming already holds it. The shared matrix gets both ears at 0 and 1; each single-ear
    // matrix gets only its own ear at 0.
    bank->directShared->setIr(i, 0, Channel(const_cast<float*>(ir.left), length));
    bank->directShared->setIr(i, 1, Channel(const_cast<float*>(ir.right), length));
    bank->directLeft->setIr(i, 0, Channel(const_cast<float*>(ir.left), length));
    bank->directRight->setIr(i, 0, Channel(const_cast<float*>(ir.right), length));
}

void px_channels_update_room_ir(px_channels* bank, size_t index, px_ir_pair ir, size_t length) noexcept
{
    const int i = static_cast<int>(index);
    bank->room->setIr(i, 0, Channel(const_cast<float*>(ir.left), length));
    bank->room->setIr(i, 1, Channel(const_cast<float*>(ir.right), length));
}

bool px_channels_update_direct_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                           const px_prepared_ir* right) noexcept
{
    const int i = static_cast<int>(index);
    // Evaluation stops at a null IR or at the first setIr that returns false. After a false
    // result, earlier matrices may already hold the new IR while later ones do not.
    return left != nullptr && right != nullptr && bank->directShared->setIr(i, 0, left->spectra, left->rest) &&
           bank->directShared->setIr(i, 1, right->spectra, right->rest) &&
           bank->directLeft->setIr(i, 0, left->spectra, left->rest) &&
           bank->directRight->setIr(i, 0, right->spectra, right->rest);
}

bool px_channels_update_room_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                         const px_prepared_ir* right) noexcept
{
    const int i = static_cast<int>(index);
    return left != nullptr && right != nullptr && bank->room->setIr(i, 0, left->spectra, left->rest) &&
           bank->room->setIr(i, 1, right->spectra, right->rest);
}

void px_channels_lfe_boosted(px_channels* bank, bool boosted) noexcept
{
    // hasLfe is true only for a valid index, so lfeIndex is within the channels array here.
    if (bank->hasLfe)
        px_base_channel_boosted(bank->channels[bank->lfeIndex], boosted);
}

}  // extern "C"
