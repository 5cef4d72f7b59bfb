/*
 * Wraps the HRIR reader behind a C-style handle. px_hrir_create opens the file at one sample rate,
 * takes the named set and checks that it is an HrirSet in which each response has at least two
 * channels. It then stores the reader and the set in a heap handle whose result field reports
 * success or the mapped failure. The lookup functions turn angles into whole degrees and read from
 * the set, and px_hrir_destroy frees the set, then the reader, then the handle.
 */
#include "vellserial/px_hrir.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/DatResult.h"
#include "vellserial/Factory.h"
#include "vellserial/HrirDat.h"

#include <cmath>

namespace
{

using namespace quolt::vellserial;

// trunc(x) % 360 without converting an out-of-range float to int; NaN counts as 0.
int wholeDegrees(float angle)
{
    // NaN and infinities would make fmod return NaN, and casting that to int is undefined, so they
    // map to 0.
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign of the angle and stays inside (-360, 360), so the cast is always in
    // range: -360.5 becomes -0.5 and truncates to 0, and 725 becomes 5.
    return static_cast<int>(std::trunc(std::fmod(angle, 360.0f)));
}

// An empty set passes, because the loop never runs.
bool isBinaural(const HrirSet& set)
{
    for (size_t i = 0; i < set.size(); ++i)
        if (set.at(i).channelCount() < 2)
            return false;
    return true;
}

}  // namespace

HrirHandle* px_hrir_create(const char* path, const char* setName, int32_t sampleRate)
{
    // The handle starts as FileNotFound with null pointers, so null arguments return it unchanged
    // and the caller still gets a non-null handle to destroy.
    auto* handle = new HrirHandle{DatFileLoadResult::FileNotFound, nullptr, nullptr};
    if (path == nullptr || setName == nullptr)
        return handle;
    try
    {
        auto reader = std::make_unique<HrirDat>(path, sampleRate, std::make_unique<Factory>());
        auto set = reader->getHrirSet(setName);
        // px_hrir_get hands out both ears of every point.
        const auto* grid = dynamic_cast<const HrirSet*>(set.get());
        // A set of another IHrirSet type, or one with a mono point, is reported through the
        // unreadable-file exception, so the catch maps it like any parse failure.
        if (grid == nullptr || !isBinaural(*grid))
            throw FlatbufferDatFileReadableException();
        handle->result = DatFileLoadResult::Ok;
        // Ownership moves into the handle only after every check has passed. On a throw, the
        // unique_ptrs free the reader and the set, and the handle keeps its null pointers.
        handle->reader = reader.release();
        handle->set = set.release();
    }
    catch (...)
    {
        // loadResultOf converts whatever was thrown into the handle's result code.
        handle->result = loadResultOf(std::current_exception());
    }
    return handle;
}

void px_hrir_destroy(HrirHandle* handle)
{
    if (handle == nullptr)
        return;
    delete handle->set;
    delete handle->reader;
    delete handle;
}

HrirIr px_hrir_get(const IHrirSet* set, float azimuth, float elevation)
{
    if (set == nullptr)
        return {0, nullptr, nullptr};
    const auto& hrir = set->getHrir(wholeDegrees(azimuth), wholeDegrees(elevation));
    // An empty record is returned rather than indexing a second channel that does not exist.
    if (hrir.channelCount() < 2)
        return {0, nullptr, nullptr};
    // Channel 0 is the left ear and channel 1 the right; both pointers refer to the set's buffer,
    // which the handle owns.
    return {hrir.length(), hrir[0], hrir[1]};
}

int32_t px_hrir_get_itd(const IHrirSet* set, float azimuth, float elevation)
{
    return set == nullptr ? 0 : set->getItd(wholeDegrees(azimuth), wholeDegrees(elevation));
}

DatVersion px_hrir_get_version(const HrirDat* reader)
{
    if (reader == nullptr)
        return {0, 0, 0};
    const auto version = reader->getVersion();
    return {version.major, version.minor, version.patch};
}
