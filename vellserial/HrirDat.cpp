/*
 * Reads an HRIR file into memory once and, on request, turns one named set into an HrirSet for the
 * reader's sample rate. The constructor verifies the buffer and checks that each point's channels
 * have equal lengths. getHrirSet finds the set by name and checks that its resolution and point
 * count cover every index the grid rule can produce. It then fills a buffer from each point's PCM
 * and picks that point's ITD for the rate. HrirSet repeats the range checks, so gridIndex, which
 * wraps and clamps any int direction, always lands inside the stored vectors.
 */
#include "vellserial/HrirDat.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/schemas/hrir_generated.h"

#include <algorithm>
#include <cmath>

namespace quolt::vellserial
{

using helpers::sizeOf;

namespace
{

// Columns per row: one per step over the closed azimuth range -180..180, so both ends get a slot.
// For s=5 that is 360/5+1 = 73.
int pointsPerRowFor(int s)
{
    return s > 360 ? 1 : 360 / s + 1;
}

// Entries the index rule can reach: the last row is (180 + s/2) / s, the last column
// (360 + s/2) / s, which exceed the whole steps when s divides neither 180 nor 360.
size_t reachableEntries(int s)
{
    // Example s=7: the last row is (180+3)/7 = 26 and the last column (360+3)/7 = 51, with 52 per
    // row. The highest index is 26*52+51 = 1403, so 1404 entries are needed.
    const int half = s / 2;
    return static_cast<size_t>((180 + half) / s) * static_cast<size_t>(pointsPerRowFor(s))
           + static_cast<size_t>((360 + half) / s) + 1;
}

}  // namespace

HrirSet::HrirSet(int id_, std::string name_, unsigned long resolution_,
                 std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs_, std::vector<int> itds_)
    : id(id_), name(std::move(name_)), resolution(0), pointsPerRow(0), hrirs(std::move(hrirs_)), itds(std::move(itds_))
{
    // Checked while still unsigned long, so a value above 360 is rejected before the cast to int.
    if (resolution_ < 1 || resolution_ > 360)
        throw FlatbufferDatFileReadableException();
    resolution = static_cast<int>(resolution_);
    pointsPerRow = pointsPerRowFor(resolution);
    // Passing these checks lets gridIndex index hrirs and itds without bounds tests, and lets
    // getHrir dereference without a null test.
    if (hrirs.size() < reachableEntries(resolution) || itds.size() != hrirs.size()
        || std::any_of(hrirs.begin(), hrirs.end(), [](const auto& h) { return h == nullptr; }))
        throw FlatbufferDatFileReadableException();
}

size_t HrirSet::gridIndex(int azimuth, int elevation) const noexcept
{
    const int s = resolution;
    const int half = s / 2;
    // Reducing first keeps every step below in range for any int; the result is the same
    // because negation commutes with the remainder.
    int a = azimuth % 360;
    int e = elevation % 360;
    // Example s=5, direction (370, 100): a becomes 10. Elevation 100 is past the pole, so a turns
    // to -10 and e to floor(190/180)*180-100 = 80. Then column (-10+2+180)/5 = 34, row (80+2+90)/5
    // = 34, index 34*73+34 = 2516.
    if (e < -90 || e > 90)
    {
        // Beyond a pole: the direction comes back down on the other side of the head.
        if (std::abs(e) < 270)
            a = -a;
        e = static_cast<int>(std::trunc(std::floor((90.0 + e) / 180.0) * 180.0 - e));
    }
    // Brings a into -179..180; -180 becomes 180, so both land in the last column.
    if (a < -179)
        a += 360;
    else if (a > 180)
        a -= 360;
    a = std::clamp(a, -180, 180);
    e = std::clamp(e, -90, 90);
    // Adding half before dividing rounds to the nearest step, halves upward. With s=5, azimuth 3
    // gives (3+2+180)/5 = 37, the same column as 5.
    const int column = (a + half + 180) / s;
    const int row = (e + half + 90) / s;
    return static_cast<size_t>(row) * static_cast<size_t>(pointsPerRow) + static_cast<size_t>(column);
}

const talm::AudioBuffer<float>& HrirSet::getHrir(int azimuth, int elevation) const
{
    return *hrirs[gridIndex(azimuth, elevation)];
}

int HrirSet::getItd(int azimuth, int elevation) const
{
    return itds[gridIndex(azimuth, elevation)];
}

// factory is declared before bytes, so it is already set when bytes asks it for the stream.
HrirDat::HrirDat(const std::string& path, int sampleRate_, std::unique_ptr<IFactory> factory_)
    : factory(std::move(factory_)), bytes(helpers::readVerifiedFile(path, factory->createFStream(), serial::HRIRFileIdentifier(), serial::VerifyHRIRFileBuffer)),
      sampleRate(sampleRate_)
{
    file = serial::GetHRIRFile(bytes.data());
    if (file->sets() != nullptr)
        for (const auto* set : *file->sets())
            if (set->hrirs() != nullptr)
                for (const auto* hrir : *set->hrirs())
                    if (!helpers::hasEqualChannelLengths(hrir->pcms()))
                        throw FlatbufferDatFileReadableException();
    version = helpers::convertFlatbufferVersion(*file->version());
}

HrirDat::~HrirDat() = default;

Version HrirDat::getVersion() const
{
    return version;
}

std::unique_ptr<IHrirSet> HrirDat::getHrirSet(const std::string& wanted) const
{
    const serial::HRIRSet* found = nullptr;
    if (file->sets() != nullptr)
        for (const auto* set : *file->sets())
            if (set->name() != nullptr && set->name()->string_view() == wanted)
            {
                found = set;
                break;
            }
    if (found == nullptr)
        throw FlatBufferDatFileHrirNotFoundException();

    // A set whose grid cannot be indexed is rejected before anything is copied.
    if (found->resolution() < 1 || found->resolution() > 360
        || sizeOf(found->hrirs()) < reachableEntries(found->resolution()))
        throw FlatbufferDatFileReadableException();

    // reachableEntries is never below 1, so passing the size check means hrirs() has entries and
    // can be dereferenced here.
    std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs;
    std::vector<int> itds;
    hrirs.reserve(found->hrirs()->size());
    itds.reserve(found->hrirs()->size());
    for (const auto* hrir : *found->hrirs())
    {
        hrirs.push_back(helpers::fillAudioBufferWithPCM(hrir->pcms(), sampleRate));
        // Each point must carry an ITD at the reader's rate; the first matching entry is used.
        const serial::Itd* itd = nullptr;
        if (hrir->itds() != nullptr)
            for (const auto* candidate : *hrir->itds())
                if (candidate->sampleRate() == sampleRate)
                {
                    itd = candidate;
                    break;
                }
        if (itd == nullptr)
            throw FlatbufferDatSampleRateNotFoundException();
        itds.push_back(itd->itd());
    }
    const std::string name = found->name()->str();
    return factory->createHrirSet(found->id(), name, static_cast<unsigned long>(found->resolution()),
                                  std::move(hrirs), std::move(itds));
}

}  // namespace quolt::vellserial
