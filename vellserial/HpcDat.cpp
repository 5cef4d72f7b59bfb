/*
 * Reads and verifies an HPC file once at construction, keeping the bytes and a root pointer into
 * them. It rejects any variant whose PCM channels differ in length. It then caches each set's id
 * and name in file order, so index i of ids and names is set i of the file. Lookups scan those
 * lists and return the first match, and getAudioBuffer copies the chosen variant's samples.
 */
#include "vellserial/HpcDat.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/schemas/hpc_generated.h"

namespace quolt::vellserial
{

HpcDat::HpcDat(const std::string& path, const IFactory& factory)
    : bytes(helpers::readVerifiedFile(path, factory.createFStream(), serial::HPCFileIdentifier(), serial::VerifyHPCFileBuffer))
{
    // file points into bytes, so it is valid only while bytes is unchanged.
    file = serial::GetHPCFile(bytes.data());
    version = helpers::convertFlatbufferVersion(*file->version());
    if (file->sets() == nullptr)
        return;
    for (const auto* set : *file->sets())
    {
        if (set->variants() != nullptr)
            for (const auto* variant : *set->variants())
                if (!helpers::hasEqualChannelLengths(variant->pcms()))
                    throw FlatbufferDatFileReadableException();
        ids.push_back(set->id());
        // An absent name is kept as an empty string so that ids and names stay index-aligned with
        // the sets.
        names.push_back(set->name() == nullptr ? std::string() : set->name()->str());
    }
}

HpcDat::~HpcDat() = default;

Version HpcDat::getVersion() const
{
    return version;
}

std::vector<int> HpcDat::getIds() const
{
    return ids;
}

std::vector<std::string> HpcDat::getAvailableHpcFilterNames() const
{
    return names;
}

std::string HpcDat::getName(int id) const
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return names[i];
    throw FlatBufferDatFileHpcNameNotFoundException();
}

std::unique_ptr<talm::AudioBuffer<float>> HpcDat::copyVariant(const serial::HPCIRSet& set, PhaseResponseType type,
                                                              int sampleRate) const
{
    // LinearPhase asks for a variant with phaseFlag true, and every other type asks for one with
    // false; the first such variant wins.
    const bool wantedFlag = type == PhaseResponseType::LinearPhase;
    if (set.variants() != nullptr)
        for (const auto* variant : *set.variants())
            if (variant->phaseFlag() == wantedFlag)
                return helpers::fillAudioBufferWithPCM(variant->pcms(), sampleRate);
    // No variant with that flag gives an empty buffer, whereas a matching variant without the rate
    // throws.
    return std::make_unique<talm::AudioBuffer<float>>(0, talm::units::Samples(0, 0));
}

std::unique_ptr<talm::AudioBuffer<float>> HpcDat::getAudioBuffer(int id, PhaseResponseType type,
                                                                 int sampleRate) const
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return copyVariant(*file->sets()->Get(static_cast<flatbuffers::uoffset_t>(i)), type, sampleRate);
    throw FlatBufferDatFileHpcNameNotFoundException();
}

std::unique_ptr<talm::AudioBuffer<float>> HpcDat::getAudioBuffer(const std::string& name, PhaseResponseType type,
                                                                 int sampleRate) const
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return copyVariant(*file->sets()->Get(static_cast<flatbuffers::uoffset_t>(i)), type, sampleRate);
    throw FlatBufferDatFileHpcNameNotFoundException();
}

}  // namespace quolt::vellserial
