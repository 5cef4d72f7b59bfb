/*
 * Wraps a PBRIR reader for the DSP side. It builds the reader through an injected factory and
 * snaps a requested direction to the nearest stored speaker position by great-circle distance.
 * Each lookup is then forwarded to the reader's set for the sample rate given at construction.
 * Reader calls run inside translated, which rethrows reader exceptions as this namespace's types.
 * The nearest-position step runs outside it, so its WrongUsageException passes through unchanged,
 * and the find forms return null instead of throwing.
 */
#include "vellserial/Pbrir.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/Factory.h"

#include "talm/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace quolt::pexa
{

namespace
{

// decltype(auto) keeps a reference result a reference, so the buffer lookups return the buffer the
// set stores rather than a copy. The three not-found kinds all become IrNotFoundException, and
// anything not listed becomes PbrirException.
template <typename F>
decltype(auto) translated(F&& f)
{
    try
    {
        return f();
    }
    catch (const vellserial::FlatBufferDatFilePbrirPositionNotFoundException&)
    {
        throw IrNotFoundException();
    }
    catch (const vellserial::FlatBufferDatFilePbrirIdNotFoundException&)
    {
        throw IrNotFoundException();
    }
    catch (const vellserial::FlatBufferDatFilePbrirListenerOrientationNotFoundException&)
    {
        throw IrNotFoundException();
    }
    catch (const vellserial::FlatbufferDatSampleRateNotFoundException&)
    {
        throw SampleRateFileNotFoundException();
    }
    catch (const vellserial::FlatbufferDatFileNotFoundException&)
    {
        throw FileNotFoundException();
    }
    catch (const vellserial::FlatbufferDatFileReadableException&)
    {
        throw NotReadableException();
    }
    catch (const IrNotFoundException&)
    {
        // Rethrown as is, so the catch-all below does not turn it into PbrirException.
        throw;
    }
    catch (...)
    {
        throw PbrirException();
    }
}

float radians(float degrees)
{
    // A float value of pi is enough here, since the result only feeds the distance comparison.
    return degrees * 3.1415927f / 180.0f;
}

}  // namespace

PbrirFactory::PbrirFactory() : readerFactory(std::make_unique<vellserial::Factory>()) {}

PbrirFactory::PbrirFactory(std::unique_ptr<vellserial::IFactory> readerFactory_) : readerFactory(std::move(readerFactory_)) {}

PbrirFactory::~PbrirFactory() = default;

std::unique_ptr<vellserial::IPbrirDat> PbrirFactory::createPbrirDat(const std::string& path) const
{
    return readerFactory->createPbrirDat(path);
}

talm::Spherical<int> nearestPosition(const std::vector<talm::Spherical<int>>& candidates,
                                     const talm::Spherical<int>& point, bool& sameSphere) noexcept
{
    sameSphere = true;
    if (candidates.empty())
        return {0, 0, 0};
    const float azimuth = static_cast<float>(point.azimuth);
    const float elevation = static_cast<float>(point.elevation);
    const int pointElevation = static_cast<int>(std::trunc(elevation));
    const float distance = static_cast<float>(point.distance);

    float bestDistance = FLT_MAX;
    talm::Spherical<int> best{0, 0, 0};
    int bestElevation = 0;
    for (const auto& candidate : candidates)
    {
        // Distances are compared exactly. The reader gives every position distance 1, so a point
        // at any other distance stops the scan at the first candidate.
        if (static_cast<float>(candidate.distance) != distance)
        {
            sameSphere = false;
            return best;
        }
        const float dAz = radians(azimuth - static_cast<float>(candidate.azimuth));
        const float el1 = radians(elevation);
        const float el2 = radians(static_cast<float>(candidate.elevation));
        // Spherical law of cosines: the cosine of the central angle between the two directions;
        // times the radius, its arccosine is the arc length.
        const float cosine = std::cos(dAz) * std::cos(el1) * std::cos(el2) + std::sin(el1) * std::sin(el2);
        // Rounding lifts the cosine of an exact match above 1 at some elevations; unclamped,
        // acos would give NaN and the exact position could never win.
        const float d = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * distance;
        // Example: point (0, 0, 1) with candidates (0, 30, 1) then (30, 0, 1). Both lie about
        // 0.5236 away, within 1e-5, and the second's elevation 0 is closer to the point's 0, so
        // (30, 0, 1) wins.
        const bool tieWithCloserElevation =
            std::fabs(d - bestDistance) < 1e-5f
            && std::abs(candidate.elevation - pointElevation) < std::abs(bestElevation - pointElevation);
        // The first candidate always passes, because bestDistance starts at FLT_MAX.
        if (tieWithCloserElevation || bestDistance > d)
        {
            bestDistance = d;
            best = candidate;
            bestElevation = candidate.elevation;
        }
    }
    return best;
}

// The rate is stored as given; a rate the file lacks shows up later, when each lookup throws
// SampleRateFileNotFoundException.
Pbrir::Pbrir(const std::string& path, int sampleRate_, const IPbrirFactory& factory)
    : dat(translated([&] { return factory.createPbrirDat(path); })), sampleRate(sampleRate_)
{
}

vellserial::Version Pbrir::getVersion() const
{
    return dat->getVersion();
}

std::vector<int> Pbrir::getAvailableSampleRates() const
{
    return dat->getAvailableSampleRates();
}

std::vector<talm::Spherical<int>> Pbrir::getAvailableSpeakerPositions() const
{
    return dat->getAvailableSpeakerPositions();
}

std::optional<int> Pbrir::getLfeId() const
{
    return dat->getLfeId();
}

int Pbrir::getOrientationResolution(PbrirPartType part) const
{
    const auto resolution = dat->getOrientationResolution();
    // The reader's pair holds the direct resolution first and the room one second; any part other
    // than Room gets the direct value.
    return part == PbrirPartType::Room ? resolution.second : resolution.first;
}

talm::Spherical<int> Pbrir::closestPositionToPoint(const talm::Spherical<int>& point) const
{
    bool sameSphere = true;
    const auto nearest = nearestPosition(dat->speakerPositions(), point, sameSphere);
    if (!sameSphere)
        throw talm::WrongUsageException("Spherical distance between points is only valid for points on the same sphere");
    return nearest;
}

talm::AudioBuffer<float>& Pbrir::getIrFromPosition(const talm::Spherical<int>& position, PbrirPartType part,
                                                   int orientation) const
{
    // The snapped position is then matched exactly, so the reader must hold a non-LFE set at it,
    // or IrNotFoundException follows.
    const auto nearest = closestPositionToPoint(position);
    return translated([&]() -> talm::AudioBuffer<float>& {
        // The reference points into a set owned through dat, so it does not outlive this Pbrir.
        return dat->getPbrirSet(nearest, sampleRate).getAudioBuffer(part, orientation);
    });
}

talm::AudioBuffer<float>& Pbrir::getIrFromId(int id, PbrirPartType part, int orientation) const
{
    return translated([&]() -> talm::AudioBuffer<float>& {
        return dat->getPbrirSet(id, sampleRate).getAudioBuffer(part, orientation);
    });
}

int Pbrir::getItdFromPosition(const talm::Spherical<int>& position, int orientation) const
{
    const auto nearest = closestPositionToPoint(position);
    return translated([&] { return dat->getPbrirSet(nearest, sampleRate).getItd(orientation); });
}

int Pbrir::getItdFromId(int id, int orientation) const
{
    return translated([&] { return dat->getPbrirSet(id, sampleRate).getItd(orientation); });
}

int Pbrir::getRoomPartDelayFromPosition(const talm::Spherical<int>& position, int orientation) const
{
    const auto nearest = closestPositionToPoint(position);
    return translated([&] { return dat->getPbrirSet(nearest, sampleRate).getRoomPartDelayInSamples(orientation); });
}

int Pbrir::getRoomPartDelayFromId(int id, int orientation) const
{
    return translated([&] { return dat->getPbrirSet(id, sampleRate).getRoomPartDelayInSamples(orientation); });
}

const vellserial::PbrirSet* Pbrir::findSetFromPosition(const talm::Spherical<int>& position) const noexcept
{
    bool sameSphere = true;
    const auto nearest = nearestPosition(dat->speakerPositions(), position, sameSphere);
    // A point on another sphere gives null here instead of the exception closestPositionToPoint
    // throws.
    return sameSphere ? dat->findPbrirSet(nearest, sampleRate) : nullptr;
}

const vellserial::PbrirSet* Pbrir::findSetFromId(int id) const noexcept
{
    return dat->findPbrirSet(id, sampleRate);
}

}  // namespace quolt::pexa
