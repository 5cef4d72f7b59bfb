#pragma once

// Reader of the HPC file ("HPIR", hpc.dat): one named set per headphone model, each with
// phase variants of its correction filter at several sample rates.

#include "vellserial/DatHelpers.h"
#include "vellserial/IFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace serial
{
struct HPCFile;
struct HPCIRSet;
}

namespace quolt::vellserial
{

// 0 selects the variant whose phaseFlag is true (linear phase), 1 the one whose flag is false
// (minimum phase).
enum class PhaseResponseType : int
{
    LinearPhase = 0,
    MinimumPhase = 1,
};

class IHpcDat
{
public:
    virtual ~IHpcDat() = default;
    virtual std::vector<int> getIds() const = 0;
    // Throws FlatBufferDatFileHpcNameNotFoundException.
    virtual std::string getName(int id) const = 0;
    virtual std::vector<std::string> getAvailableHpcFilterNames() const = 0;
    // Copy of the filter of the first matching set and variant; an empty buffer (0 channels)
    // when no variant has the phase. Throws FlatBufferDatFileHpcNameNotFoundException or
    // FlatbufferDatSampleRateNotFoundException.
    virtual std::unique_ptr<talm::AudioBuffer<float>> getAudioBuffer(int id, PhaseResponseType type,
                                                                     int sampleRate) const = 0;
    virtual std::unique_ptr<talm::AudioBuffer<float>> getAudioBuffer(const std::string& name, PhaseResponseType type,
                                                                     int sampleRate) const = 0;
};

class HpcDat final : public IHpcDat, public IVersionedDat
{
public:
    // Throws FlatbufferDatFileNotFoundException or FlatbufferDatFileReadableException.
    HpcDat(const std::string& path, const IFactory& factory);
    ~HpcDat() override;
    HpcDat(const HpcDat&) = delete;
    HpcDat& operator=(const HpcDat&) = delete;

    std::vector<int> getIds() const override;
    std::string getName(int id) const override;
    std::vector<std::string> getAvailableHpcFilterNames() const override;
    std::unique_ptr<talm::AudioBuffer<float>> getAudioBuffer(int id, PhaseResponseType type,
                                                             int sampleRate) const override;
    std::unique_ptr<talm::AudioBuffer<float>> getAudioBuffer(const std::string& name, PhaseResponseType type,
                                                             int sampleRate) const override;
    Version getVersion() const override;

private:
    std::unique_ptr<talm::AudioBuffer<float>> copyVariant(const serial::HPCIRSet& set, PhaseResponseType type,
                                                          int sampleRate) const;

    std::vector<uint8_t> bytes;
    const serial::HPCFile* file = nullptr;
    Version version;
    std::vector<int> ids;
    std::vector<std::string> names;
};

}  // namespace quolt::vellserial
