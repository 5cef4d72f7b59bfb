#pragma once

// Writers for the three impulse-response data files ("BRIR", "HRIR", "HPIR").
//
// The records below mirror the file schemas one to one (vellserial/schemas/*.fbs) and hold
// plain in-memory data, so a caller needs no FlatBuffers types. Nothing is validated or
// reordered: what the records hold is what the file holds, in the same order. That lets tests
// write deliberately odd files (duplicate orientations, missing rates) as well as complete
// data sets. The readers reject files that break their invariants, so a data-set builder
// should check its output by reading it back.
//
// build*File returns the finished buffer (identifier at bytes 4..7); save*File writes it to a
// path, replacing an existing file, and throws DatWriteException when the file cannot be
// written. All functions may be called from any thread; they allocate freely.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quolt::vellserial::writer
{

class DatWriteException : public std::runtime_error
{
public:
    explicit DatWriteException(const std::string& path);
};

struct VersionRecord
{
    int32_t major = 1;
    int32_t minor = 0;
    int32_t patch = 0;
};

// One impulse response at one sample rate. channels[c] holds the samples of channel c; the
// readers expect every channel to have the same length (binaural: 2 channels, left ear first;
// headphone correction: channel 0 is the filter).
struct PcmRecord
{
    int32_t sampleRate = 0;
    std::vector<std::vector<float>> channels;
};

// (sampleRate in Hz, value in samples at that rate).
using SampleRateValueRecord = std::pair<int32_t, int32_t>;

// ---- PBRIR file ("BRIR", one file per sample rate: <rate>_pbrir.dat) ----------------------

struct PbrirPartRecord
{
    int16_t listenerOrientation = 0;  // degrees, a multiple of the part's resolution in -179..180
    std::vector<PcmRecord> pcms;      // one per sample rate, two channels each
};

struct OrientationValuesRecord
{
    int16_t listenerOrientation = 0;  // degrees
    std::vector<SampleRateValueRecord> values;
};

struct PbrirSetRecord
{
    int32_t id = 0;         // unique in the file
    int16_t azimuth = 0;    // degrees, positive to the listener's right
    int16_t elevation = 0;  // degrees, positive up
    bool isLfe = false;
    std::vector<PbrirPartRecord> directParts;
    std::vector<PbrirPartRecord> roomParts;
    // Every itds orientation needs a roomPartDelays entry of the same orientation, and each of
    // them a value for every sample rate of the file. The reader takes the file's sample rates
    // from the first roomPartDelays entry of the first set.
    std::vector<OrientationValuesRecord> itds;
    std::vector<OrientationValuesRecord> roomPartDelays;
};

struct PbrirFileRecord
{
    VersionRecord version;
    std::vector<PbrirSetRecord> sets;  // one per loudspeaker position plus at most one LFE set
    int16_t directOrientationResolution = 0;  // degrees between direct-part orientations
    int16_t roomOrientationResolution = 0;    // degrees between room-part orientations
};

// ---- HRIR file ("HRIR", hrir.dat) ----------------------------------------------------------

struct HrirPointRecord
{
    std::vector<PcmRecord> pcms;              // one per sample rate, two channels (left, right)
    std::vector<SampleRateValueRecord> itds;  // (sampleRate, ITD in samples)
};

// Grid with step s = resolution: row k holds elevation -90 + k*s, column j azimuth -180 + j*s,
// n = hrirGridPointsPerRow(s) points per row; point (k, j) is hrirs[k*n + j]. A set must hold
// at least hrirGridEntryCount(s) points (the reader rejects shorter ones); hrirGridDirection
// gives the direction of every index.
struct HrirSetRecord
{
    int32_t id = 0;
    std::string name;  // the engine opens the set "Quolt"
    int32_t resolution = 0;  // degrees, 1..360
    std::vector<HrirPointRecord> hrirs;
};

struct HrirFileRecord
{
    VersionRecord version;
    std::vector<HrirSetRecord> sets;
};

// Points per grid row: 360 / s + 1 (1 when s > 360).
int hrirGridPointsPerRow(int resolution);
// Number of grid points the direction-to-index rule can reach for step s (37 x 73 = 2701 for
// s = 5). 0 for a step below 1.
int hrirGridEntryCount(int resolution);
// (azimuth, elevation) in degrees of grid index i for step s.
std::pair<int, int> hrirGridDirection(int resolution, int index);

// ---- HPC file ("HPIR", hpc.dat) ------------------------------------------------------------

struct HpcVariantRecord
{
    // true: the variant chosen for phase type 0 (linear phase); false: for phase type 1
    // (minimum phase), which the engine asks for.
    bool phaseFlag = false;
    std::vector<PcmRecord> pcms;  // one per sample rate; channel 0 is the filter
};

struct HpcSetRecord
{
    int32_t id = 0;
    std::string name;  // headphone model as shown to the user (UTF-8)
    std::vector<HpcVariantRecord> variants;
};

struct HpcFileRecord
{
    VersionRecord version;
    std::vector<HpcSetRecord> sets;
};

// ---- building and saving -------------------------------------------------------------------

std::vector<uint8_t> buildPbrirFile(const PbrirFileRecord& file);
std::vector<uint8_t> buildHrirFile(const HrirFileRecord& file);
std::vector<uint8_t> buildHpcFile(const HpcFileRecord& file);

void savePbrirFile(const PbrirFileRecord& file, const std::string& path);
void saveHrirFile(const HrirFileRecord& file, const std::string& path);
void saveHpcFile(const HpcFileRecord& file, const std::string& path);

// Writes raw bytes (used by the save functions and by tests that damage a built file).
void saveBytes(const std::vector<uint8_t>& bytes, const std::string& path);

}  // namespace quolt::vellserial::writer
