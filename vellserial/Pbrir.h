#pragma once

// Position matching over a PBRIR reader: a requested loudspeaker direction is replaced by the
// nearest position the file offers, and reader failures are translated into this layer's
// exceptions. Lives beside the reader because it owns one; the namespace is that of the DSP
// library that calls it.

#include "vellserial/PbrirDat.h"

#include "talm/AudioBuffer.h"
#include "talm/Coordinates.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quolt::pexa
{

using PbrirPartType = vellserial::PbrirPartType;

class IrNotFoundException : public std::runtime_error
{
public:
    IrNotFoundException() : std::runtime_error("IR not found") {}
};

class SampleRateFileNotFoundException : public std::runtime_error
{
public:
    SampleRateFileNotFoundException() : std::runtime_error("Data files not found for the given sample rate") {}
};

class FileNotFoundException : public std::runtime_error
{
public:
    FileNotFoundException() : std::runtime_error("File was not found") {}
};

class NotReadableException : public std::runtime_error
{
public:
    NotReadableException() : std::runtime_error("File was not readable") {}
};

class PbrirException : public std::runtime_error
{
public:
    PbrirException() : std::runtime_error("Some error happened while loading the PBRIR") {}
};

class IPbrirFactory
{
public:
    virtual ~IPbrirFactory() = default;
    virtual std::unique_ptr<vellserial::IPbrirDat> createPbrirDat(const std::string& path) const = 0;
};

// Makes a PbrirDat with the given reader factory (by default one over the file system).
class PbrirFactory final : public IPbrirFactory
{
public:
    PbrirFactory();
    explicit PbrirFactory(std::unique_ptr<vellserial::IFactory> readerFactory);
    ~PbrirFactory() override;
    std::unique_ptr<vellserial::IPbrirDat> createPbrirDat(const std::string& path) const override;

private:
    std::unique_ptr<vellserial::IFactory> readerFactory;
};

class Pbrir
{
public:
    // Throws FileNotFoundException, NotReadableException, SampleRateFileNotFoundException (a part
    // lacks one of the file's rates) or PbrirException. The rate itself is not checked here.
    Pbrir(const std::string& path, int sampleRate, const IPbrirFactory& factory);

    vellserial::Version getVersion() const;
    std::vector<int> getAvailableSampleRates() const;
    std::vector<talm::Spherical<int>> getAvailableSpeakerPositions() const;
    std::optional<int> getLfeId() const;
    int getOrientationResolution(PbrirPartType part) const;
    int getSampleRate() const { return sampleRate; }

    // Position forms use the nearest available position. All lookups throw IrNotFoundException
    // for a missing set or orientation; the position forms throw talm::WrongUsageException for
    // a point whose distance is not 1.
    talm::AudioBuffer<float>& getIrFromPosition(const talm::Spherical<int>& position, PbrirPartType part,
                                                int orientation) const;
    talm::AudioBuffer<float>& getIrFromId(int id, PbrirPartType part, int orientation) const;
    int getItdFromPosition(const talm::Spherical<int>& position, int orientation) const;
    int getItdFromId(int id, int orientation) const;
    int getRoomPartDelayFromPosition(const talm::Spherical<int>& position, int orientation) const;
    int getRoomPartDelayFromId(int id, int orientation) const;

    // The nearest available position by great-circle distance; within 1e-5 a candidate whose
    // elevation is closer to the point's wins, otherwise the earlier one stays. (0, 0, 0) for
    // an empty list.
    talm::Spherical<int> closestPositionToPoint(const talm::Spherical<int>& point) const;

    // Non-throwing, allocation-free forms for the audio thread: null when not found.
    const vellserial::PbrirSet* findSetFromPosition(const talm::Spherical<int>& position) const noexcept;
    const vellserial::PbrirSet* findSetFromId(int id) const noexcept;

private:
    std::unique_ptr<vellserial::IPbrirDat> dat;
    int sampleRate;
};

// Shared by closestPositionToPoint and the non-throwing lookups; sameSphere turns false (and the
// result is meaningless) when a candidate's distance differs from the point's.
talm::Spherical<int> nearestPosition(const std::vector<talm::Spherical<int>>& candidates,
                                     const talm::Spherical<int>& point, bool& sameSphere) noexcept;

}  // namespace quolt::pexa
