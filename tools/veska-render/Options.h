#pragma once

// Command line of veska-render. Parsing validates each value against the range of the
// parameter it feeds, so a bad value is reported before any file is touched.

#include "tools/veska-render/HeadTrack.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

// A malformed command line; main() prints the message and the usage hint, exit code 2.
class UsageException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ChannelOrder { Default, Logic, Reaper };

struct RenderOptions {
    std::string inputPath;
    std::string outputPath;

    std::optional<std::string> setup;  // as typed: "7.1.4", "7_1_4", "stereo"
    ChannelOrder channelOrder = ChannelOrder::Default;

    std::optional<int> ambience;            // -100 … 100
    std::optional<int> itdScalePercent;     // 70 … 130
    std::optional<float> masterGainDb;      // -96 … 12
    std::optional<std::string> headphone;   // model name of the data set
    std::optional<bool> hpcFilterOn;
    std::optional<float> hpcLowShelfDb;     // -4 … 4
    std::optional<float> hpcHighShelfDb;    // -4 … 4
    bool lfeBoost = false;
    bool downmix = false;
    std::vector<std::string> solo;          // channel numbers (1-based) or labels
    std::vector<std::string> mute;

    std::optional<float> yawDeg;            // -180 … 180 each
    std::optional<float> pitchDeg;
    std::optional<float> rollDeg;
    std::optional<std::string> headTrackPath;
    HeadTrackFormat headTrackFormat;        // how the head-track file's values are written
    bool headTrackFormatGiven = false;

    unsigned long blockSize = 512;          // host block size handed to the engine
    std::optional<double> tailSeconds;      // fixed tail; unset: until the output has decayed
    std::optional<std::string> dataDir;

    bool force = false;
    bool floatOutput = false;
    bool json = false;
    bool quiet = false;                     // no progress bar
    bool listHeadphones = false;            // print the data set's models and exit
    bool help = false;
};

// Parses argv (argv[0] is skipped). Throws UsageException with a one-line reason.
RenderOptions parseOptions(int argc, const char* const* argv);

// Full help text.
std::string usageText();

}  // namespace quolt::mirova::offline
