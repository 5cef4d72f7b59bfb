/*
 * Loads a PBRIR file, verifies it and builds every set for every sample rate the file declares up
 * front. Later lookups by id or position therefore only walk prebuilt vectors and maps. The
 * constructor collects positions, the LFE id and the rate list, and runs checkInvariants.
 * makeSetData then turns each set's parts, ITDs and room-part delays into per-orientation maps.
 * PbrirSet answers by orientation and PbrirDat by rate, then id or exact position; find forms
 * return null, get forms throw.
 */
#include "vellserial/PbrirDat.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/schemas/pbrir_generated.h"

#include <algorithm>

namespace quolt::vellserial
{

using helpers::sizeOf;

namespace
{

using OrientationValuesList = flatbuffers::Vector<flatbuffers::Offset<serial::OrientationValues>>;
using PartList = flatbuffers::Vector<flatbuffers::Offset<serial::PBRIRPart>>;

// Linear search; returns the first entry with the rate, or null when the list is absent or holds
// none.
const serial::SampleRateValue* findValue(const serial::OrientationValues& entry, int sampleRate)
{
    if (entry.values() == nullptr)
        return nullptr;
    for (const auto* value : *entry.values())
        if (value->sampleRate() == sampleRate)
            return value;
    return nullptr;
}

// The first entry for the orientation wins; later duplicates are never reached.
const serial::OrientationValues* findOrientation(const OrientationValuesList* list, int orientation)
{
    if (list == nullptr)
        return nullptr;
    for (const auto* entry : *list)
        if (entry->listenerOrientation() == orientation)
            return entry;
    return nullptr;
}

// The checks the lookups rely on beyond structural verification. The file's sample rates are
// those of the first room-part delay entry of the first set, so each of them must be found for
// every orientation of every set.
void checkInvariants(const serial::PBRIRFile& file, const std::vector<int>& sampleRates)
{
    // Rejects a file with no sets or no rates, so the constructor can walk the set list and builds
    // at least one rate.
    if (sizeOf(file.sets()) == 0 || sampleRates.empty())
        throw FlatbufferDatFileReadableException();
    for (const auto* set : *file.sets())
    {
        for (const auto* parts : {set->directParts(), set->roomParts()})
            if (parts != nullptr)
                for (const auto* part : *parts)
                    if (!helpers::hasEqualChannelLengths(part->pcms()))
                        throw FlatbufferDatFileReadableException();
        if (set->itds() == nullptr)
            continue;
        for (const auto* itd : *set->itds())
        {
            // Each ITD orientation needs a room-part delay entry for the same orientation, and
            // both need a value at every file rate. makeSetData dereferences these lookups without
            // null tests and relies on this check. Orientations present only in the delay list are
            // not checked.
            const auto* delay = findOrientation(set->roomPartDelays(), itd->listenerOrientation());
            if (delay == nullptr)
                throw FlatbufferDatFileReadableException();
            for (const int rate : sampleRates)
                if (findValue(*itd, rate) == nullptr || findValue(*delay, rate) == nullptr)
                    throw FlatbufferDatFileReadableException();
        }
    }
}

void viewParts(const PartList* parts, int sampleRate, std::map<int, std::unique_ptr<AudioBufferData>>& into)
{
    if (parts == nullptr)
        return;
    for (const auto* part : *parts)
    {
        // A part without PCM at the rate fails that rate with
        // FlatbufferDatSampleRateNotFoundException, which aborts the constructor.
        const auto* pcm = helpers::findPCMBySampleRate(part->pcms(), sampleRate);
        if (pcm == nullptr)
            throw FlatbufferDatSampleRateNotFoundException();
        // When several parts share an orientation, the first keeps its buffer and later ones are
        // skipped before any buffer data is made.
        if (into.find(part->listenerOrientation()) == into.end())
            into.emplace(part->listenerOrientation(), helpers::createAudioBufferData(*pcm));
    }
}

std::unique_ptr<PbrirSetData> makeSetData(const serial::PBRIRSet& set, int sampleRate)
{
    auto data = std::make_unique<PbrirSetData>();
    viewParts(set.directParts(), sampleRate, data->direct);
    viewParts(set.roomParts(), sampleRate, data->room);
    if (set.itds() != nullptr)
        for (const auto* itd : *set.itds())
        {
            const auto* delay = findOrientation(set.roomPartDelays(), itd->listenerOrientation());
            // A repeated ITD orientation keeps its first pair: (itd, room-part delay) as plain
            // ints.
            data->itdAndDelay.emplace(itd->listenerOrientation(),
                                      std::make_pair(findValue(*itd, sampleRate)->value(),
                                                     findValue(*delay, sampleRate)->value()));
        }
    return data;
}

talm::Spherical<int> positionOf(const serial::PBRIRSet& set)
{
    const auto* p = set.position();
    // Distance is fixed at 1 for every set, and a set without a position sits at (0, 0, 1).
    return p == nullptr ? talm::Spherical<int>(0, 0, 1) : talm::Spherical<int>(p->azimuth(), p->elevation(), 1);
}

}  // namespace

PbrirSet::PbrirSet(int id_, talm::Spherical<int> position_, std::unique_ptr<PbrirSetData> data_)
    : id(id_), position(position_), data(std::move(data_))
{
}

talm::AudioBuffer<float>* PbrirSet::findAudioBuffer(PbrirPartType part, int listenerOrientation) const noexcept
{
    // Any part other than Direct reads the room map.
    const auto& map = part == PbrirPartType::Direct ? data->direct : data->room;
    const auto it = map.find(listenerOrientation);
    return it == map.end() ? nullptr : it->second->buffer.get();
}

// Points into a std::map node, which does not move while the entry exists.
const std::pair<int, int>* PbrirSet::findItdAndDelay(int listenerOrientation) const noexcept
{
    const auto it = data->itdAndDelay.find(listenerOrientation);
    return it == data->itdAndDelay.end() ? nullptr : &it->second;
}

talm::AudioBuffer<float>& PbrirSet::getAudioBuffer(PbrirPartType part, int listenerOrientation) const
{
    if (auto* buffer = findAudioBuffer(part, listenerOrientation))
        return *buffer;
    throw FlatBufferDatFilePbrirListenerOrientationNotFoundException();
}

int PbrirSet::getItd(int listenerOrientation) const
{
    if (const auto* values = findItdAndDelay(listenerOrientation))
        return values->first;
    throw FlatBufferDatFilePbrirListenerOrientationNotFoundException();
}

int PbrirSet::getRoomPartDelayInSamples(int listenerOrientation) const
{
    if (const auto* values = findItdAndDelay(listenerOrientation))
        return values->second;
    throw FlatBufferDatFilePbrirListenerOrientationNotFoundException();
}

PbrirDat::PbrirDat(const std::string& path, const IFactory& factory)
    : bytes(helpers::readVerifiedFile(path, factory.createFStream(), serial::PBRIRFileIdentifier(), serial::VerifyPBRIRFileBuffer))
{
    file = serial::GetPBRIRFile(bytes.data());

    version = helpers::convertFlatbufferVersion(*file->version());
    const auto* sets = file->sets();
    if (sets != nullptr)
    {
        for (const auto* set : *sets)
        {
            // Only the first LFE set's id is kept. LFE sets get no entry in positions, so
            // nearest-position matching never offers them.
            if (set->isLfe())
            {
                if (!lfeId)
                    lfeId = set->id();
            }
            else
                positions.push_back(positionOf(*set));
        }
        // The rate list comes only from the first set's first room-part delay entry, and
        // duplicates stay in it. Example: values 48000, 44100, 48000 give a three-item list but
        // only two built rates.
        if (sets->size() > 0)
            if (const auto* delays = sets->Get(0)->roomPartDelays(); delays != nullptr && delays->size() > 0)
                if (const auto* values = delays->Get(0)->values())
                    for (const auto* value : *values)
                        sampleRates.push_back(value->sampleRate());
    }
    orientationResolution = {file->directOrientationResolution(), file->roomOrientationResolution()};
    // Runs before the build loop, whose unchecked lookups depend on what it verifies.
    checkInvariants(*file, sampleRates);

    for (const int rate : sampleRates)
    {
        if (setsByRate.count(rate) != 0)
            continue;
        std::vector<std::unique_ptr<PbrirSet>> list;
        list.reserve(sets->size());
        // LFE sets are built too, so a lookup by id still reaches them.
        for (const auto* set : *sets)
            list.push_back(std::make_unique<PbrirSet>(set->id(), positionOf(*set), makeSetData(*set, rate)));
        setsByRate.emplace(rate, std::move(list));
    }
}

PbrirDat::~PbrirDat() = default;

Version PbrirDat::getVersion() const
{
    return version;
}

std::optional<int> PbrirDat::getLfeId() const
{
    return lfeId;
}

std::vector<talm::Spherical<int>> PbrirDat::getAvailableSpeakerPositions() const
{
    return positions;
}

const std::vector<talm::Spherical<int>>& PbrirDat::speakerPositions() const noexcept
{
    return positions;
}

std::vector<int> PbrirDat::getAvailableSampleRates() const
{
    return sampleRates;
}

std::pair<int, int> PbrirDat::getOrientationResolution() const
{
    return orientationResolution;
}

const std::vector<std::unique_ptr<PbrirSet>>* PbrirDat::setsForRate(int sampleRate) const noexcept
{
    const auto it = setsByRate.find(sampleRate);
    return it == setsByRate.end() ? nullptr : &it->second;
}

const PbrirSet* PbrirDat::findPbrirSet(int id, int sampleRate) const noexcept
{
    const auto* sets = setsForRate(sampleRate);
    if (sets == nullptr)
        return nullptr;
    for (const auto& set : *sets)
        if (set->getId() == id)
            return set.get();
    return nullptr;
}

// Positions are compared exactly, so callers first snap a direction to a stored position; the
// first non-LFE match wins.
const PbrirSet* PbrirDat::findPbrirSet(const talm::Spherical<int>& position, int sampleRate) const noexcept
{
    const auto* sets = setsForRate(sampleRate);
    if (sets == nullptr)
        return nullptr;
    // The LFE set sits at a position like any other; it must never answer a position lookup.
    for (const auto& set : *sets)
        if (set->getSpeakerPosition() == position && !(lfeId && set->getId() == *lfeId))
            return set.get();
    return nullptr;
}

const PbrirSet& PbrirDat::getPbrirSet(int id, int sampleRate) const
{
    // Checking the rate first makes a missing rate report FlatbufferDatSampleRateNotFoundException
    // rather than a missing id.
    if (setsForRate(sampleRate) == nullptr)
        throw FlatbufferDatSampleRateNotFoundException();
    if (const auto* set = findPbrirSet(id, sampleRate))
        return *set;
    throw FlatBufferDatFilePbrirIdNotFoundException();
}

const PbrirSet& PbrirDat::getPbrirSet(const talm::Spherical<int>& position, int sampleRate) const
{
    if (setsForRate(sampleRate) == nullptr)
        throw FlatbufferDatSampleRateNotFoundException();
    if (const auto* set = findPbrirSet(position, sampleRate))
        return *set;
    throw FlatBufferDatFilePbrirPositionNotFoundException();
}

}  // namespace quolt::vellserial
