#pragma once

// Reader of a PBRIR file ("BRIR", one file per sample rate): one set per loudspeaker position
// plus at most one LFE set, each with direct and room parts per listener orientation and the
// ITD and room-part delay per orientation and sample rate.
//
// The verified file bytes are kept and the samples are viewed in place. After construction the
// reader is immutable; its lookups are const, take no lock and allocate nothing (the find*
// forms do not throw either, so they suit the audio thread).

#include "vellserial/DatHelpers.h"
#include "vellserial/IFactory.h"

#include "talm/Coordinates.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace serial
{
struct PBRIRFile;
}

namespace quolt::vellserial
{

enum class PbrirPartType : int
{
    Direct = 0,
    Room = 1,
};

struct PbrirSetData
{
    std::map<int, std::unique_ptr<AudioBufferData>> direct;
    std::map<int, std::unique_ptr<AudioBufferData>> room;
    // listener orientation -> (ITD, room-part delay), both in samples
    std::map<int, std::pair<int, int>> itdAndDelay;
};

class PbrirSet
{
public:
    PbrirSet(int id, talm::Spherical<int> position, std::unique_ptr<PbrirSetData> data);

    int getId() const { return id; }
    const talm::Spherical<int>& getSpeakerPosition() const { return position; }

    // Exact orientation key; throws FlatBufferDatFilePbrirListenerOrientationNotFoundException.
    talm::AudioBuffer<float>& getAudioBuffer(PbrirPartType part, int listenerOrientation) const;
    int getItd(int listenerOrientation) const;
    int getRoomPartDelayInSamples(int listenerOrientation) const;

    // Non-throwing forms: null when the orientation is absent.
    talm::AudioBuffer<float>* findAudioBuffer(PbrirPartType part, int listenerOrientation) const noexcept;
    const std::pair<int, int>* findItdAndDelay(int listenerOrientation) const noexcept;

private:
    int id;
    talm::Spherical<int> position;
    std::unique_ptr<PbrirSetData> data;
};

class IPbrirDat : public IVersionedDat
{
public:
    virtual std::optional<int> getLfeId() const = 0;
    virtual std::vector<talm::Spherical<int>> getAvailableSpeakerPositions() const = 0;
    virtual std::vector<int> getAvailableSampleRates() const = 0;
    // (directOrientationResolution, roomOrientationResolution) in degrees.
    virtual std::pair<int, int> getOrientationResolution() const = 0;
    // Throw FlatbufferDatSampleRateNotFoundException, FlatBufferDatFilePbrirIdNotFoundException or
    // FlatBufferDatFilePbrirPositionNotFoundException.
    virtual const PbrirSet& getPbrirSet(int id, int sampleRate) const = 0;
    virtual const PbrirSet& getPbrirSet(const talm::Spherical<int>& position, int sampleRate) const = 0;
    // Non-throwing forms: null when the rate, id or position is absent.
    virtual const PbrirSet* findPbrirSet(int id, int sampleRate) const noexcept = 0;
    virtual const PbrirSet* findPbrirSet(const talm::Spherical<int>& position, int sampleRate) const noexcept = 0;
    // The positions without allocation, for lookups on the audio thread.
    virtual const std::vector<talm::Spherical<int>>& speakerPositions() const noexcept = 0;
};

class PbrirDat final : public IPbrirDat
{
public:
    // Throws FlatbufferDatFileNotFoundException (cannot open), FlatbufferDatFileReadableException
    // (wrong identifier, damaged structure, broken invariants) or
    // FlatbufferDatSampleRateNotFoundException (a part lacks a PCM for one of the file's rates).
    PbrirDat(const std::string& path, const IFactory& factory);
    ~PbrirDat() override;
    PbrirDat(const PbrirDat&) = delete;
    PbrirDat& operator=(const PbrirDat&) = delete;

    Version getVersion() const override;
    std::optional<int> getLfeId() const override;
    std::vector<talm::Spherical<int>> getAvailableSpeakerPositions() const override;
    std::vector<int> getAvailableSampleRates() const override;
    std::pair<int, int> getOrientationResolution() const override;
    const PbrirSet& getPbrirSet(int id, int sampleRate) const override;
    const PbrirSet& getPbrirSet(const talm::Spherical<int>& position, int sampleRate) const override;
    const PbrirSet* findPbrirSet(int id, int sampleRate) const noexcept override;
    const PbrirSet* findPbrirSet(const talm::Spherical<int>& position, int sampleRate) const noexcept override;
    const std::vector<talm::Spherical<int>>& speakerPositions() const noexcept override;

private:
    const std::vector<std::unique_ptr<PbrirSet>>* setsForRate(int sampleRate) const noexcept;

    std::vector<uint8_t> bytes;
    const serial::PBRIRFile* file = nullptr;
    Version version;
    std::optional<int> lfeId;
    std::vector<talm::Spherical<int>> positions;
    std::vector<int> sampleRates;
    std::pair<int, int> orientationResolution;
    std::map<int, std::vector<std::unique_ptr<PbrirSet>>> setsByRate;
};

}  // namespace quolt::vellserial
