#pragma once

// Building a complete data set: hrir.dat (set "Quolt"), one <rate>_pbrir.dat per rate and
// hpc.dat, written through the project's data-file writers. Files are written under a temporary
// name and renamed when complete, so an interrupted build leaves no half-written file.

#include "tools/veska-data/src/Progress.h"
#include "vellserial/DataSetLayout.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quolt::veskadata
{

class DataSetException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SpeakerPosition
{
    int azimuth = 0;
    int elevation = 0;
};

// Every loudspeaker position of the embedded speaker setups (LFE aside), each once, in the order
// of elevation, then azimuth.
const std::vector<SpeakerPosition>& embeddedSpeakerPositions();
// Where the LFE set is rendered from (the direction the engine uses for the LFE).
inline constexpr SpeakerPosition lfePosition{static_cast<int>(vellserial::lfeAzimuth),
                                             static_cast<int>(vellserial::lfeElevation)};
using vellserial::hrirSetName;
using vellserial::orientationKeys;

struct BuildOptions
{
    std::string outDir;
    std::string sofaPath;
    std::vector<int> rates{44100, 48000, 88200, 96000};
    int hrirResolution = 5;
    int roomResolution = 15;
    std::optional<std::string> roomPath;
    std::vector<std::pair<std::string, std::string>> headphones;  // (name, file)
    bool force = false;
    unsigned threads = 0;  // 0: all cores
    double hrirSeconds = 256.0 / 44100.0;
    // Measured room responses (SOFA files); none: the room model.
    std::vector<std::string> brirFiles;
    std::vector<std::pair<std::string, std::string>> brirMap;  // (loudspeaker, emitter)
    bool staticRoom = false;  // one measured view for every yaw
};

struct BuiltFile
{
    std::string path;
    uintmax_t bytes = 0;
};

struct BuildReport
{
    std::vector<BuiltFile> files;
    double seconds = 0.0;
    // Gain on every impulse response written (HRIRs, direct and room parts, every rate): the
    // diffuse-field equalised HRIRs and the room built on them render a loudspeaker far louder
    // than the engine's stereo down-mix does. The build measures both as listeners hear them
    // (Level.h) and scales the set so that toggling the bypass keeps the loudness.
    double levelDb = 0.0;
    std::string levelReport;  // the measured differences after the gain, one line per case
    std::string roomReport;   // where measured room parts come from and their direct-to-reverberant ratio
};

// Written beside a data set built from measured rooms: what they come from, for `info`.
inline constexpr const char* roomSourceFileName = "room-source.txt";


// The files a build with these options writes, in writing order.
std::vector<std::string> dataSetFiles(const std::string& dir, const std::vector<int>& rates);

// Throws DataSetException for invalid options, when a data file already exists and force is
// off, or when any input cannot be read (with the reason).
BuildReport buildDataSet(const BuildOptions& options, const ProgressFn& progress = {});

// The whole number text spells, without anything around it; none otherwise.
std::optional<long> parseWholeNumber(const std::string& text);

// Parses "44100,48000" into rates; throws DataSetException on anything else.
std::vector<int> parseRates(const std::string& text);

}  // namespace quolt::veskadata
