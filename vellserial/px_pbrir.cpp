/*
 * Exposes the PBRIR reader as a C-style bundle. px_available_pbrir_bundle_create loads the file,
 * confirms that the requested rate is offered, and copies the speaker positions, the LFE id and
 * both orientation resolutions into the bundle. The reader itself stays in the bundle as the
 * handle that the lookups take. Each lookup first resolves a set, either by position through setAt
 * or by id through findSetFromId. It then reads one orientation's buffer, or the ITD and room-part
 * delay pair. A null reader becomes FileNotFound, and a missing set or orientation becomes
 * IrNotFound.
 */
#include "vellserial/px_pbrir.h"

#include "vellserial/Pbrir.h"

#include <algorithm>
#include <new>

namespace
{

using quolt::pexa::Pbrir;

// The cast goes by numeric value, so both enums must keep Direct at 0 and Room at 1.
quolt::vellserial::PbrirPartType toInternalEnum(PbrirPartType part)
{
    return static_cast<quolt::vellserial::PbrirPartType>(part);
}

// The file is searched with a fixed distance of 1, so callers only choose the direction.
talm::Spherical<int> widened(const PbrirSpeaker& position)
{
    return {position.azimuth, position.elevation, 1};
}

// Rethrowing lets the handlers dispatch on the exception type. The two specific types map to their
// own codes, and anything else becomes FileNotReadable.
DatFileLoadResult openResult(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const quolt::pexa::FileNotFoundException&)
    {
        return DatFileLoadResult::FileNotFound;
    }
    catch (const quolt::pexa::SampleRateFileNotFoundException&)
    {
        return DatFileLoadResult::SampleRateNotFound;
    }
    catch (...)
    {
        return DatFileLoadResult::FileNotReadable;
    }
}

PbrirIr irFrom(const quolt::vellserial::PbrirSet* set, PbrirPartType part, int32_t orientation)
{
    // A null set short-circuits, so a missing set and a missing orientation both give IrNotFound
    // with zero counts and a null channel pointer.
    auto* buffer = set == nullptr ? nullptr : set->findAudioBuffer(toInternalEnum(part), orientation);
    if (buffer == nullptr)
        return {DatFileLoadResult::IrNotFound, 0, 0, nullptr};
    return {DatFileLoadResult::Ok, buffer->channelCount(), buffer->length(), buffer->data()};
}

IntResult itdOrDelayFrom(const quolt::vellserial::PbrirSet* set, int32_t orientation, bool delay)
{
    // Each entry is a pair: first holds the ITD and second the room-part delay.
    const auto* values = set == nullptr ? nullptr : set->findItdAndDelay(orientation);
    if (values == nullptr)
        return {DatFileLoadResult::IrNotFound, 0};
    return {DatFileLoadResult::Ok, delay ? values->second : values->first};
}

// A null position yields a null set, which the callers turn into IrNotFound.
const quolt::vellserial::PbrirSet* setAt(const Pbrir& pbrir, const PbrirSpeaker* position)
{
    return position == nullptr ? nullptr : pbrir.findSetFromPosition(widened(*position));
}

// Shared by the four integer lookups as their answer to a null reader handle.
constexpr IntResult noBundle{DatFileLoadResult::FileNotFound, 0};

}  // namespace

AvailablePbrirBundle* px_available_pbrir_bundle_create(const char* path, int32_t sampleRate)
{
    // Value-initialisation leaves every pointer null and every count zero, so the early returns
    // below still produce a bundle that destroy can free.
    auto* bundle = new AvailablePbrirBundle{};
    if (path == nullptr)
    {
        bundle->result = DatFileLoadResult::FileNotFound;
        return bundle;
    }
    try
    {
        auto pbrir = std::make_unique<Pbrir>(path, sampleRate, quolt::pexa::PbrirFactory());
        // The rate is checked against the file's list so that an unoffered rate reports
        // SampleRateNotFound. On that early return, the unique_ptr frees the reader.
        const auto rates = pbrir->getAvailableSampleRates();
        if (std::find(rates.begin(), rates.end(), sampleRate) == rates.end())
        {
            bundle->result = DatFileLoadResult::SampleRateNotFound;
            return bundle;
        }
        const auto positions = pbrir->getAvailableSpeakerPositions();
        // The copy is held in a unique_ptr until the end, so a throw from the later getters frees
        // it.
        auto copied = std::make_unique<PbrirSpeaker[]>(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            copied[i] = {positions[i].azimuth, positions[i].elevation};
        const auto lfe = pbrir->getLfeId();
        bundle->result = DatFileLoadResult::Ok;
        bundle->positionCount = positions.size();
        bundle->hasLfe = lfe.has_value();
        // lfeId is 0 both when there is no LFE and when the LFE's id is 0, so hasLfe is the field
        // that tells the two apart.
        bundle->lfeId = lfe.value_or(0);
        bundle->directOrientationResolution = pbrir->getOrientationResolution(quolt::pexa::PbrirPartType::Direct);
        bundle->roomOrientationResolution = pbrir->getOrientationResolution(quolt::pexa::PbrirPartType::Room);
        // Both pointers are released only after every field has been filled, so a failure never
        // leaves the bundle owning half-built data.
        bundle->positions = copied.release();
        bundle->pbrir = pbrir.release();
    }
    catch (...)
    {
        *bundle = AvailablePbrirBundle{};
        // The bundle was just zeroed, so no field from a partial fill survives next to the failure
        // code.
        bundle->result = openResult(std::current_exception());
    }
    return bundle;
}

void px_available_pbrir_bundle_destroy(AvailablePbrirBundle* bundle)
{
    if (bundle == nullptr)
        return;
    // delete[] matches the array form of make_unique used for the positions.
    delete[] bundle->positions;
    delete bundle->pbrir;
    delete bundle;
}

PbrirIr px_pbrir_create_from_position(const Pbrir* pbrir, const PbrirSpeaker* position, PbrirPartType part,
                                      int32_t listenerOrientation)
{
    if (pbrir == nullptr)
        return {DatFileLoadResult::FileNotFound, 0, 0, nullptr};
    return irFrom(setAt(*pbrir, position), part, listenerOrientation);
}

PbrirIr px_pbrir_create_from_id(const Pbrir* pbrir, int32_t id, PbrirPartType part, int32_t listenerOrientation)
{
    if (pbrir == nullptr)
        return {DatFileLoadResult::FileNotFound, 0, 0, nullptr};
    return irFrom(pbrir->findSetFromId(id), part, listenerOrientation);
}

IntResult px_pbrir_get_room_part_delay_in_samples_from_position(const Pbrir* pbrir, const PbrirSpeaker* position,
                                                                int32_t listenerOrientation)
{
    // Passing true selects the room-part delay (the pair's second value).
    return pbrir == nullptr ? noBundle : itdOrDelayFrom(setAt(*pbrir, position), listenerOrientation, true);
}

IntResult px_pbrir_get_room_part_delay_in_samples_from_id(const Pbrir* pbrir, int32_t id, int32_t listenerOrientation)
{
    return pbrir == nullptr ? noBundle : itdOrDelayFrom(pbrir->findSetFromId(id), listenerOrientation, true);
}

IntResult px_pbrir_get_itd_from_position(const Pbrir* pbrir, const PbrirSpeaker* position, int32_t listenerOrientation)
{
    // Passing false selects the ITD (the pair's first value).
    return pbrir == nullptr ? noBundle : itdOrDelayFrom(setAt(*pbrir, position), listenerOrientation, false);
}

IntResult px_pbrir_get_itd_from_id(const Pbrir* pbrir, int32_t id, int32_t listenerOrientation)
{
    return pbrir == nullptr ? noBundle : itdOrDelayFrom(pbrir->findSetFromId(id), listenerOrientation, false);
}

DatVersion px_pbrir_get_version(const Pbrir* pbrir)
{
    // A null reader reports version 0.0.0.
    if (pbrir == nullptr)
        return {0, 0, 0};
    const auto version = pbrir->getVersion();
    return {version.major, version.minor, version.patch};
}
