/*
 * Wraps an HRIR set and a PBRIR bundle in C loader records that answer per-loudspeaker IR lookups
 * for the current head rotation. A pbrir loader owns one hrir loader. Direct IRs and ITDs first
 * write the pbrir loader's head rotation and the speaker direction into that hrir loader, then
 * read from it, so those calls change the hrir loader's state. Room parts and room-part delays
 * come from the bundle at an orientation key snapped to the bundle's room resolution. Each loader
 * either owns its data or holds shared references, and the destroy functions check the shared
 * fields to decide whether to release or free.
 */
#include "engine/render/Loaders.h"

#include "vellserial/DataSetLayout.h"

#include <cmath>
#include <new>

namespace {

constexpr DatFileLoadResult kFileNotFound = DatFileLoadResult::FileNotFound;
constexpr DatFileLoadResult kIrNotFound = DatFileLoadResult::IrNotFound;
constexpr DatFileLoadResult kOk = DatFileLoadResult::Ok;
constexpr PbrirPartType kRoomPart = PbrirPartType::Room;

// Distance is forced to 1 before rotating, so the result is a pure direction; the lookups that use
// it read only azimuth and elevation.
px_polar_position rotated(px_polar_position source, px_rotation rotation) noexcept
{
    source.distance = 1.0f;
    return px_polar_rotate(&source, &rotation);
}

// Every room lookup checks this first: a bundle that is missing, failed to load, or lacks a PBRIR
// gives FileNotFound, and a room resolution of 0.
bool bundleUsable(const px_pbrir_loader* loader) noexcept
{
    return loader->bundle != nullptr && loader->bundle->result == DatFileLoadResult::Ok && loader->bundle->pbrir != nullptr;
}

px_loaded_ir fromPbrirIr(const PbrirIr& ir) noexcept
{
    // Needs an Ok result and at least two channels; channels 0 and 1 become left and right, and
    // any further channels are not returned. A failed result passes through unchanged, while an Ok
    // result with too few channels becomes IrNotFound.
    if (ir.result != kOk || ir.channelCount < 2 || ir.channels == nullptr)
        return {ir.result != kOk ? ir.result : kIrNotFound, {nullptr, nullptr}, 0};
    return {kOk, {ir.channels[0], ir.channels[1]}, static_cast<size_t>(ir.sampleCount)};
}

px_loaded_value fromIntResult(const IntResult& value) noexcept
{
    // The value is 0 unless the result is Ok, so a failed lookup always reports 0.
    return {value.result, value.result == kOk ? value.value : 0};
}

// The hrir lookups rotate whatever direction is stored in the hrir loader, so the pbrir loader's
// rotation and this source must be written first. The source then stays stored for any later
// px_hrir_loader call.
px_loaded_ir directAt(px_pbrir_loader* loader, px_polar_position source) noexcept
{
    px_hrir_loader_set_head_rotation(loader->hrirLoader, loader->headRotation);
    px_hrir_loader_set_source_position(loader->hrirLoader, source);
    return px_hrir_loader_get_hrir(loader->hrirLoader);
}

// Uses the same write-then-read order as directAt, but returns the ITD of the rotated direction.
int32_t itdAt(px_pbrir_loader* loader, px_polar_position source) noexcept
{
    px_hrir_loader_set_head_rotation(loader->hrirLoader, loader->headRotation);
    px_hrir_loader_set_source_position(loader->hrirLoader, source);
    return px_hrir_loader_get_itd(loader->hrirLoader);
}

px_polar_position polarOf(PbrirSpeaker position) noexcept
{
    return {static_cast<float>(position.azimuth), static_cast<float>(position.elevation), 1.0f};
}

// The LFE has no speaker position, so its direct IR and ITD use the fixed LFE direction of the
// data-set layout.
px_polar_position lfePolar() noexcept
{
    return {quolt::vellserial::lfeAzimuth, quolt::vellserial::lfeElevation, 1.0f};
}

}  // namespace

extern "C" {

px_hrir_loader* px_hrir_loader_create(const char* hrirPath, int sampleRate)
{
    px_hrir_handle hrir = nullptr;
    try {
        // Any exception while opening the set becomes a null result.
        hrir = px_hrir_create(hrirPath, quolt::vellserial::hrirSetName, sampleRate);
    } catch (...) {
        return nullptr;  // e.g. no set of that name
    }
    if (hrir == nullptr)
        return nullptr;
    // A handle that was returned but failed to load is destroyed here, so a loader only ever holds
    // a loaded set.
    if (hrir->result != DatFileLoadResult::Ok || hrir->set == nullptr) {
        px_hrir_destroy(hrir);
        return nullptr;
    }
    // The loader starts facing forward at unit distance with no rotation. Its shared field is
    // null, so destroy frees hrir directly. If the record cannot be allocated, the handle is freed
    // and null is returned.
    auto* loader = new (std::nothrow) px_hrir_loader{{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, hrir, nullptr};
    if (loader == nullptr)
        px_hrir_destroy(hrir);
    return loader;
}

void px_hrir_loader_destroy(px_hrir_loader* loader)
{
    if (loader == nullptr)
        return;
    // A shared loader's hrir points into the shared copy, so it is released rather than destroyed.
    if (loader->shared != nullptr)
        px_shared_hrir_release(loader->shared);
    else
        px_hrir_destroy(loader->hrir);
    delete loader;
}

void px_hrir_loader_set_source_position(px_hrir_loader* loader, px_polar_position position) noexcept
{
    loader->sourcePosition = position;
}

void px_hrir_loader_set_head_rotation(px_hrir_loader* loader, px_rotation rotation) noexcept
{
    loader->headRotation = rotation;
}

px_loaded_ir px_hrir_loader_get_hrir(const px_hrir_loader* loader) noexcept
{
    // The stored source is rotated by the stored head rotation and then looked up on the grid. If
    // either channel is missing, the whole result is IrNotFound.
    const px_polar_position d = rotated(loader->sourcePosition, loader->headRotation);
    const HrirIr ir = px_hrir_get(loader->hrir->set, d.azimuth, d.elevation);
    if (ir.left == nullptr || ir.right == nullptr)
        return {kIrNotFound, {nullptr, nullptr}, 0};
    return {kOk, {ir.left, ir.right}, static_cast<size_t>(ir.sampleCount)};
}

int32_t px_hrir_loader_get_itd(const px_hrir_loader* loader) noexcept
{
    const px_polar_position d = rotated(loader->sourcePosition, loader->headRotation);
    return px_hrir_get_itd(loader->hrir->set, d.azimuth, d.elevation);
}

px_pbrir_loader* px_pbrir_loader_create(const char* pbrirPath, const char* hrirPath, int sampleRate)
{
    // The HRIR must load or no loader is made. The PBRIR bundle may fail, and that failure shows
    // only when a room lookup checks the bundle.
    px_hrir_loader* hrir = px_hrir_loader_create(hrirPath, sampleRate);
    if (hrir == nullptr)
        return nullptr;
    auto* loader = new (std::nothrow) px_pbrir_loader{hrir, nullptr, sampleRate, {0.0f, 0.0f, 0.0f}, nullptr};
    if (loader == nullptr) {
        px_hrir_loader_destroy(hrir);
        return nullptr;
    }
    try {
        // The bundle may come back null or failed; bundleUsable treats both the same way.
        loader->bundle = px_available_pbrir_bundle_create(pbrirPath, sampleRate);
    } catch (...) {
        loader->bundle = nullptr;  // unusable file: room lookups report FileNotFound
    }
    return loader;
}

px_pbrir_loader* px_pbrir_loader_create_shared(const char* pbrirPath, const char* hrirPath, int sampleRate)
{
    // Each early return below gives back this reference once. At the last failure, the release
    // happens through px_hrir_loader_destroy, because the shared field is set by then.
    px_shared_hrir* sharedHrir = px_shared_hrir_acquire(hrirPath, quolt::vellserial::hrirSetName, sampleRate);
    if (sharedHrir == nullptr)
        return nullptr;
    const HrirHandle* hrir = px_shared_hrir_get(sharedHrir);
    if (hrir->result != DatFileLoadResult::Ok || hrir->set == nullptr) {
        px_shared_hrir_release(sharedHrir);
        return nullptr;
    }
    // The loaders only read through these pointers; the shared copies stay immutable.
    auto* hrirLoader = new (std::nothrow)
        px_hrir_loader{{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, const_cast<HrirHandle*>(hrir), sharedHrir};
    if (hrirLoader == nullptr) {
        px_shared_hrir_release(sharedHrir);
        return nullptr;
    }
    auto* loader = new (std::nothrow) px_pbrir_loader{hrirLoader, nullptr, sampleRate, {0.0f, 0.0f, 0.0f}, nullptr};
    if (loader == nullptr) {
        px_hrir_loader_destroy(hrirLoader);
        return nullptr;
    }
    // Acquire can fail, which leaves both shared and bundle null; px_pbrir_loader_destroy then
    // frees nothing for the bundle.
    loader->shared = px_shared_pbrir_acquire(pbrirPath, sampleRate);
    if (loader->shared != nullptr)  // else no bundle: room lookups report FileNotFound
        loader->bundle = const_cast<AvailablePbrirBundle*>(px_shared_pbrir_get(loader->shared));
    return loader;
}

uint64_t px_pbrir_loader_data_id(const px_pbrir_loader* loader) noexcept
{
    // Both ids come from one counter, so the pair is unique as long as each
    // stays below 2^32.
    if (loader->shared == nullptr || loader->hrirLoader->shared == nullptr)
        return 0;
    const uint64_t hrirId = px_shared_hrir_id(loader->hrirLoader->shared);
    const uint64_t pbrirId = px_shared_pbrir_id(loader->shared);
    if (hrirId == 0 || pbrirId == 0)
        return 0;
    // For example, an hrir id of 3 and a pbrir id of 5 give (3 << 32) ^ 5 = 12884901893. The
    // result is 0 if either side is unshared or has id 0.
    return (hrirId << 32) ^ pbrirId;
}

void px_pbrir_loader_destroy(px_pbrir_loader* loader)
{
    if (loader == nullptr)
        return;
    // The shared field decides ownership: a shared bundle is released, an owned one is destroyed,
    // and a null bundle needs nothing.
    if (loader->shared != nullptr)
        px_shared_pbrir_release(loader->shared);
    else if (loader->bundle != nullptr)
        px_available_pbrir_bundle_destroy(loader->bundle);
    // The hrir loader is freed last, and its own destroy chooses between release and destroy for
    // the HRIR.
    px_hrir_loader_destroy(loader->hrirLoader);
    delete loader;
}

void px_pbrir_loader_set_head_rotation(px_pbrir_loader* loader, px_rotation rotation) noexcept
{
    loader->headRotation = rotation;
}

int32_t px_pbrir_loader_orientation_key(const px_pbrir_loader* loader) noexcept
{
    // Straight ahead is rotated by the head rotation, and the negated azimuth is truncated toward
    // zero before snapping. For example, a rotated azimuth of 12.7 gives -12, which is then
    // snapped to the nearest azimuth in the sequence of the given resolution.
    const px_polar_position o = rotated({0.0f, 0.0f, 1.0f}, loader->headRotation);
    const int resolution = px_pbrir_loader_room_resolution(loader);
    if (resolution == 0)
        return 0;  // no grid to snap to
    return px_nearest_azimuth_in_sequence(static_cast<int>(std::trunc(-o.azimuth)), resolution);
}

px_loaded_ir px_pbrir_loader_get_direct(px_pbrir_loader* loader, PbrirSpeaker position) noexcept
{
    return directAt(loader, polarOf(position));
}

px_loaded_ir px_pbrir_loader_get_lfe_direct(px_pbrir_loader* loader) noexcept
{
    return directAt(loader, lfePolar());
}

px_loaded_ir px_pbrir_loader_get_room_for_orientation(const px_pbrir_loader* loader, PbrirSpeaker position,
                                                      bool isLfe, int32_t orientationKey) noexcept
{
    // Room lookups read only the bundle and never touch the hrir loader; the orientation key comes
    // from the caller.
    if (!bundleUsable(loader))
        return {kFileNotFound, {nullptr, nullptr}, 0};
    // A usable bundle without an LFE gives IrNotFound for LFE requests, not FileNotFound.
    if (isLfe && !loader->bundle->hasLfe)
        return {kIrNotFound, {nullptr, nullptr}, 0};
    try {
        // LFE parts are found by the bundle's LFE id and other parts by speaker position, both at
        // the given orientation key. An exception from the bundle becomes IrNotFound, which keeps
        // the noexcept promise.
        if (isLfe)
            return fromPbrirIr(
                px_pbrir_create_from_id(loader->bundle->pbrir, loader->bundle->lfeId, kRoomPart, orientationKey));
        return fromPbrirIr(px_pbrir_create_from_position(loader->bundle->pbrir, &position, kRoomPart, orientationKey));
    } catch (...) {
        return {kIrNotFound, {nullptr, nullptr}, 0};
    }
}

px_loaded_ir px_pbrir_loader_get_direct_at(const px_pbrir_loader* loader, float azimuth, float elevation) noexcept
{
    // Reads the set directly, bypassing the stored source and both head rotations, so the
    // direction is used exactly as given.
    const HrirIr ir = px_hrir_get(loader->hrirLoader->hrir->set, azimuth, elevation);
    if (ir.left == nullptr || ir.right == nullptr)
        return {kIrNotFound, {nullptr, nullptr}, 0};
    return {kOk, {ir.left, ir.right}, static_cast<size_t>(ir.sampleCount)};
}

int32_t px_pbrir_loader_room_resolution(const px_pbrir_loader* loader) noexcept
{
    return bundleUsable(loader) ? loader->bundle->roomOrientationResolution : 0;
}

px_loaded_ir px_pbrir_loader_get_room(const px_pbrir_loader* loader, PbrirSpeaker position) noexcept
{
    return px_pbrir_loader_get_room_for_orientation(loader, position, false, px_pbrir_loader_orientation_key(loader));
}

px_loaded_ir px_pbrir_loader_get_lfe_room(const px_pbrir_loader* loader) noexcept
{
    return px_pbrir_loader_get_room_for_orientation(loader, {0, 0}, true, px_pbrir_loader_orientation_key(loader));
}

px_loaded_value px_pbrir_loader_get_room_part_delay(const px_pbrir_loader* loader, PbrirSpeaker position) noexcept
{
    if (!bundleUsable(loader))
        return {kFileNotFound, 0};
    try {
        const PbrirSpeaker p{position.azimuth, position.elevation};
        // No usable bundle gives FileNotFound and a throwing lookup gives IrNotFound. Otherwise
        // the bundle's own result and delay pass through fromIntResult.
        return fromIntResult(px_pbrir_get_room_part_delay_in_samples_from_position(
            loader->bundle->pbrir, &p, px_pbrir_loader_orientation_key(loader)));
    } catch (...) {
        return {kIrNotFound, 0};
    }
}

px_loaded_value px_pbrir_loader_get_lfe_room_part_delay(const px_pbrir_loader* loader) noexcept
{
    // Uses the same split as the room lookup: no usable bundle gives FileNotFound, and a usable
    // bundle without an LFE gives IrNotFound.
    if (!bundleUsable(loader) || !loader->bundle->hasLfe)
        return {bundleUsable(loader) ? kIrNotFound : kFileNotFound, 0};
    try {
        return fromIntResult(px_pbrir_get_room_part_delay_in_samples_from_id(
            loader->bundle->pbrir, loader->bundle->lfeId, px_pbrir_loader_orientation_key(loader)));
    } catch (...) {
        return {kIrNotFound, 0};
    }
}

int32_t px_pbrir_loader_get_itd(px_pbrir_loader* loader, PbrirSpeaker position) noexcept
{
    return itdAt(loader, polarOf(position));
}

int32_t px_pbrir_loader_get_lfe_itd(px_pbrir_loader* loader) noexcept
{
    return itdAt(loader, lfePolar());
}

px_ir_selection px_pbrir_loader_select(px_pbrir_loader* loader, PbrirSpeaker position, bool isLfe) noexcept
{
    // Zero-initialized, so room holds null channels and length 0 on every failed path.
    px_ir_selection s{};
    s.orientationKey = px_pbrir_loader_orientation_key(loader);
    // The direct IR and ITD always come from the HRIR path, even when the room fails. The room
    // part is fetched only after its delay succeeds.
    if (isLfe) {
        s.direct = px_pbrir_loader_get_lfe_direct(loader);
        s.itdSamples = px_pbrir_loader_get_lfe_itd(loader);
        s.roomPartDelay = px_pbrir_loader_get_lfe_room_part_delay(loader);
        if (s.roomPartDelay.result == kOk)
            s.room = px_pbrir_loader_get_lfe_room(loader);
    } else {
        s.direct = px_pbrir_loader_get_direct(loader, position);
        s.itdSamples = px_pbrir_loader_get_itd(loader, position);
        s.roomPartDelay = px_pbrir_loader_get_room_part_delay(loader, position);
        if (s.roomPartDelay.result == kOk)
            s.room = px_pbrir_loader_get_room(loader, position);
    }
    // When the delay fails, the room carries the same failure result, so the two room fields
    // always agree.
    if (s.roomPartDelay.result != kOk)
        s.room = {s.roomPartDelay.result, {nullptr, nullptr}, 0};
    return s;
}

}  // extern "C"
