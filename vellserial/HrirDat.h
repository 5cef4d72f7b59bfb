#pragma once

// Reader of the HRIR file ("HRIR", hrir.dat): named sets of head-related impulse responses and
// ITDs on a regular direction grid, each at several sample rates. A set is copied out for one
// sample rate into an HrirSet, whose lookups are constant-time and allocation-free.

#include "vellserial/DatHelpers.h"
#include "vellserial/IFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace serial
{
struct HRIRFile;
}

namespace quolt::vellserial
{

class IHrirSet
{
public:
    virtual ~IHrirSet() = default;
    virtual int getId() const = 0;
    virtual const std::string& getName() const = 0;
    // The grid point nearest to the direction (degrees; any value, wrapped over the poles).
    virtual const talm::AudioBuffer<float>& getHrir(int azimuth, int elevation) const = 0;
    virtual int getItd(int azimuth, int elevation) const = 0;
};

class HrirSet final : public IHrirSet
{
public:
    // Throws FlatbufferDatFileReadableException for a resolution outside 1..360, a grid shorter
    // than the index rule can reach, or a different number of ITDs and HRIRs.
    HrirSet(int id, std::string name, unsigned long resolution,
            std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs, std::vector<int> itds);

    int getId() const override { return id; }
    const std::string& getName() const override { return name; }
    const talm::AudioBuffer<float>& getHrir(int azimuth, int elevation) const override;
    int getItd(int azimuth, int elevation) const override;

    unsigned long getResolution() const { return static_cast<unsigned long>(resolution); }
    size_t size() const { return hrirs.size(); }
    const talm::AudioBuffer<float>& at(size_t index) const { return *hrirs[index]; }
    // Grid index of a direction; always below size().
    size_t gridIndex(int azimuth, int elevation) const noexcept;

private:
    int id;
    std::string name;
    int resolution;
    int pointsPerRow;
    std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs;
    std::vector<int> itds;
};

class IHrirDat
{
public:
    virtual ~IHrirDat() = default;
    // Throws FlatBufferDatFileHrirNotFoundException for an unknown name (compared byte for byte),
    // FlatbufferDatSampleRateNotFoundException when a point lacks the PCM or ITD of the rate.
    virtual std::unique_ptr<IHrirSet> getHrirSet(const std::string& name) const = 0;
};

class HrirDat final : public IHrirDat, public IVersionedDat
{
public:
    // Throws FlatbufferDatFileNotFoundException or FlatbufferDatFileReadableException. Sample
    // rates are checked only when a set is made.
    HrirDat(const std::string& path, int sampleRate, std::unique_ptr<IFactory> factory);
    ~HrirDat() override;
    HrirDat(const HrirDat&) = delete;
    HrirDat& operator=(const HrirDat&) = delete;

    std::unique_ptr<IHrirSet> getHrirSet(const std::string& name) const override;
    Version getVersion() const override;
    int getSampleRate() const { return sampleRate; }

private:
    std::unique_ptr<IFactory> factory;
    std::vector<uint8_t> bytes;
    const serial::HRIRFile* file = nullptr;
    int sampleRate;
    Version version;
};

}  // namespace quolt::vellserial
