#include "tools/veska-render/Options.h"

#include "core/TrackerMessages.h"
#include "engine/params/ParameterIds.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace quolt::mirova::offline {

namespace {

double parseNumber(const std::string& option, const std::string& text)
{
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (!text.empty() && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value))
        throw UsageException(option + " expects a number, got \"" + text + "\"");
    return value;
}

double parseInRange(const std::string& option, const std::string& text, double lo, double hi,
                    const char* unit)
{
    const double value = parseNumber(option, text);
    if (value < lo || value > hi) {
        std::ostringstream message;
        message << option << " must be from " << lo << " to " << hi << unit << ", got " << text;
        throw UsageException(message.str());
    }
    return value;
}

int parseIntInRange(const std::string& option, const std::string& text, int lo, int hi,
                    const char* unit)
{
    const double value = parseInRange(option, text, lo, hi, unit);
    if (value != std::trunc(value))
        throw UsageException(option + " expects a whole number, got " + text);
    return static_cast<int>(value);
}

bool parseOnOff(const std::string& option, const std::string& text)
{
    if (text == "on" || text == "1" || text == "true")
        return true;
    if (text == "off" || text == "0" || text == "false")
        return false;
    throw UsageException(option + " expects on or off, got \"" + text + "\"");
}

std::vector<std::string> parseChannelList(const std::string& option, const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    std::istringstream stream(text);
    while (std::getline(stream, item, ',')) {
        if (item.empty())
            throw UsageException(option + " expects channels separated by commas, got \"" + text + "\"");
        items.push_back(item);
    }
    if (items.empty())
        throw UsageException(option + " expects at least one channel");
    return items;
}

}  // namespace

RenderOptions parseOptions(int argc, const char* const* argv)
{
    RenderOptions options;
    std::vector<std::string> positional;

    using Handler = std::function<void(const std::string& option, const std::string& value)>;
    const std::map<std::string, Handler> withValue = {
        {"--setup", [&](auto&, auto& v) { options.setup = v; }},
        {"--channel-order", [&](auto& o, auto& v) {
             if (v == "default") options.channelOrder = ChannelOrder::Default;
             else if (v == "logic") options.channelOrder = ChannelOrder::Logic;
             else if (v == "reaper") options.channelOrder = ChannelOrder::Reaper;
             else throw UsageException(o + " must be default, logic or reaper, got \"" + v + "\"");
         }},
        {"--ambience", [&](auto& o, auto& v) { options.ambience = parseIntInRange(o, v, params::ambienceRange.minimum, params::ambienceRange.maximum, ""); }},
        {"--itd-scale", [&](auto& o, auto& v) { options.itdScalePercent = parseIntInRange(o, v, params::itdScalePercent.minimum, params::itdScalePercent.maximum, " %"); }},
        {"--master-gain", [&](auto& o, auto& v) { options.masterGainDb = static_cast<float>(parseInRange(o, v, params::masterGainDb.minimum, params::masterGainDb.maximum, " dB")); }},
        {"--headphone", [&](auto& o, auto& v) {
             if (v.empty()) throw UsageException(o + " expects a headphone model name");
             options.headphone = v;
         }},
        {"--hpc-filter", [&](auto& o, auto& v) { options.hpcFilterOn = parseOnOff(o, v); }},
        {"--hpc-ls", [&](auto& o, auto& v) { options.hpcLowShelfDb = static_cast<float>(parseInRange(o, v, params::hpcShelfDb.minimum, params::hpcShelfDb.maximum, " dB")); }},
        {"--hpc-hs", [&](auto& o, auto& v) { options.hpcHighShelfDb = static_cast<float>(parseInRange(o, v, params::hpcShelfDb.minimum, params::hpcShelfDb.maximum, " dB")); }},
        {"--solo", [&](auto& o, auto& v) { for (auto& c : parseChannelList(o, v)) options.solo.push_back(c); }},
        {"--mute", [&](auto& o, auto& v) { for (auto& c : parseChannelList(o, v)) options.mute.push_back(c); }},
        {"--yaw", [&](auto& o, auto& v) { options.yawDeg = static_cast<float>(parseInRange(o, v, params::headAngleDegrees.minimum, params::headAngleDegrees.maximum, " degrees")); }},
        {"--pitch", [&](auto& o, auto& v) { options.pitchDeg = static_cast<float>(parseInRange(o, v, params::headAngleDegrees.minimum, params::headAngleDegrees.maximum, " degrees")); }},
        {"--roll", [&](auto& o, auto& v) { options.rollDeg = static_cast<float>(parseInRange(o, v, params::headAngleDegrees.minimum, params::headAngleDegrees.maximum, " degrees")); }},
        {"--head-track", [&](auto& o, auto& v) {
             if (v.empty()) throw UsageException(o + " expects a CSV file");
             options.headTrackPath = v;
         }},
        {"--head-track-axes", [&](auto& o, auto& v) {
             const auto axes = core::axisPresetNamed(v);
             if (!axes) throw UsageException(o + " must be veska, adm-osc or ambisonic, got \"" + v + "\"");
             options.headTrackFormat.axes = *axes;
             options.headTrackFormatGiven = true;
         }},
        {"--head-track-unit", [&](auto& o, auto& v) {
             const auto unit = core::unitNamed(v);
             if (!unit) throw UsageException(o + " must be degrees or radians, got \"" + v + "\"");
             options.headTrackFormat.radians = *unit == core::CustomTrackerAddress::Unit::Radians;
             options.headTrackFormatGiven = true;
         }},
        {"--block", [&](auto& o, auto& v) { options.blockSize = static_cast<unsigned long>(parseIntInRange(o, v, 16, 8192, " samples")); }},
        {"--tail", [&](auto& o, auto& v) { options.tailSeconds = parseInRange(o, v, 0, 60, " s"); }},
        {"--data", [&](auto& o, auto& v) {
             if (v.empty()) throw UsageException(o + " expects a directory");
             options.dataDir = v;
         }},
    };
    const std::map<std::string, bool*> flags = {
        {"--lfe-boost", &options.lfeBoost}, {"--downmix", &options.downmix},
        {"--force", &options.force},         {"--float", &options.floatOutput},
        {"--json", &options.json},           {"--quiet", &options.quiet},
        {"--list-headphones", &options.listHeadphones},
        {"--help", &options.help},           {"-h", &options.help},
    };

    bool onlyPositional = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyPositional || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        if (auto flag = flags.find(arg); flag != flags.end()) {
            if (inlineValue)
                throw UsageException(arg + " takes no value");
            *flag->second = true;
            continue;
        }
        auto handler = withValue.find(arg);
        if (handler == withValue.end())
            throw UsageException("unknown option " + arg);
        if (!inlineValue) {
            if (i + 1 >= argc)
                throw UsageException(arg + " expects a value");
            value = argv[++i];
        }
        handler->second(arg, value);
    }

    if (options.help)
        return options;

    const bool fixedRotation = options.yawDeg || options.pitchDeg || options.rollDeg;
    if (fixedRotation && options.headTrackPath)
        throw UsageException("--head-track cannot be combined with --yaw, --pitch or --roll");
    if (options.headTrackFormatGiven && !options.headTrackPath)
        throw UsageException("--head-track-axes and --head-track-unit describe a --head-track file");

    if (options.listHeadphones) {
        if (!positional.empty())
            throw UsageException("--list-headphones takes no files");
        return options;
    }
    if (positional.size() != 2)
        throw UsageException(positional.size() < 2 ? "expects an input and an output file"
                                                   : "expects exactly one input and one output file");
    options.inputPath = positional[0];
    options.outputPath = positional[1];
    return options;
}

std::string usageText()
{
    return R"(usage: veska-render IN OUT [options]

Renders a multichannel loudspeaker mix (WAV, AIFF, FLAC) to a binaural 2-channel file
with the same engine as the VESKA plug-in. OUT has the input's sample rate; its type
follows the extension (.wav, .aif/.aiff, .flac, .w64, .caf).

Layout
  --setup NAME            Stereo, 5.1, 7.0, 7.1, 7.0.4, 7.1.2 or 7.1.4
                          (default: chosen from the file's channel count)
  --channel-order ORDER   default, logic or reaper (channel order of the mix)
Rendering
  --ambience N            room ambience, -100 to 100 (default 0)
  --itd-scale P           interaural time difference scale, 70 to 130 % (default 100)
  --master-gain DB        -96 to 12 dB (default 0)
  --headphone NAME        headphone model for the correction filter
  --hpc-filter on|off     headphone correction (default on)
  --hpc-ls DB, --hpc-hs DB  correction low/high shelf, -4 to 4 dB (default 0)
  --lfe-boost             +10 dB on the LFE channel
  --downmix               plain stereo down-mix instead of the binaural rendering
  --solo LIST, --mute LIST  channels by number (1 = first) or label, e.g. 1,3 or C,LFE
Head rotation
  --yaw DEG --pitch DEG --roll DEG   fixed head rotation, -180 to 180 degrees
  --head-track FILE.csv   rotation over time, lines of time_s,yaw,pitch,roll or, from a
                          tracker's log, time_s,w,x,y,z (a quaternion turning the head's
                          frame into the room's)
  --head-track-axes AXES  veska (angles: yaw + right, pitch + up, roll + right ear down;
                          quaternions: x right, y up, z front), adm-osc (ADM-OSC listener
                          angles; x right, y front, z up) or ambisonic (scene-rotator
                          angles; x front, y left, z up); default veska
  --head-track-unit UNIT  degrees or radians, for the angles (default degrees)
Processing
  --block N               host block size, 16 to 8192 samples (default 512)
  --tail SECONDS          length rendered after the input ends
                          (default: until the room tail has decayed)
  --data DIR              data set directory (default: the installed data set)
Output
  --float                 32-bit float samples (default 24-bit)
  --force                 overwrite OUT
  --json                  print the summary as JSON
  --quiet                 no progress bar
  --list-headphones       print the data set's headphone models and exit
)";
}

}  // namespace quolt::mirova::offline
