#pragma once
// Engine-facing interfaces: what the plug-in shell reads from, writes to and
// processes through a render engine. No platform types here.

#include "vellserial/path/IPath.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quolt::mirova::engine {

// Order matches the "Active", "Solo", "Mute" choices of the channel-state parameters.
enum class ChannelState : unsigned int { Active = 0, Solo = 1, Mute = 2 };
inline constexpr std::array<std::string_view, 3> channelStateNames{"Active", "Solo", "Mute"};

// Input channels that carry a loudspeaker feed, each with its own channel-state parameter.
inline constexpr unsigned long maximumChannelCount = 12;

// Levels in dB; -150 stands for silence.
struct Level {
    float rms = -150.0f;
    float peak = -150.0f;
};

class IAnalyzer {
public:
    virtual ~IAnalyzer() = default;
    // Callable from any thread; values are those of the last internal block.
    virtual std::vector<Level> getInputLevels() const = 0;
    virtual std::vector<Level> getOutputLevels() const = 0;
};

// Every manipulator runs on the audio thread between blocks: it allocates
// nothing, locks nothing and throws nothing.
class IManipulator {
public:
    virtual ~IManipulator() = default;
    virtual void setChannelState(unsigned long channel, ChannelState state) noexcept = 0;
    virtual void setHpcFilterOn(bool on) noexcept = 0;
    virtual void setHpcLowshelfGain(float gainDb) noexcept = 0;
    virtual void setHpcHighshelfGain(float gainDb) noexcept = 0;
    virtual void setAmbience(int ambience) noexcept = 0;
    virtual void setItdScaleFactor(int percent) noexcept = 0;
    virtual void setMasterGain(float gainDb) noexcept = 0;
    virtual void setHeadRotation(float yaw, float pitch, float roll) noexcept = 0;
    virtual void setLfe10DbGainEnabled(bool enabled) noexcept = 0;
    virtual void setItuDownMixEnabled(bool enabled) noexcept = 0;
};

class IProcessor {
public:
    virtual ~IProcessor() = default;
    // Audio thread. channels holds at least as many channels as the engine has
    // loudspeakers; the stereo result replaces channels 0 and 1.
    virtual void process(float** channels, unsigned long numSamples, bool bypass) noexcept = 0;
};

class IEngine : public IAnalyzer, public IManipulator, public IProcessor {
public:
    // Build thread, before the engine renders: starts it from this head
    // rotation with its IRs handed over now, so that an engine rebuilt while
    // the head is turned never waits for them on the audio thread.
    virtual void startFromHeadRotation(float yaw, float pitch, float roll) { setHeadRotation(yaw, pitch, roll); }
    // Waits until the IRs that head rotations select are prepared (or the
    // timeout passes); true when done. For tests and measurements.
    virtual bool waitForPreparedIrs(std::chrono::milliseconds) const { return true; }
};

}  // namespace quolt::mirova::engine
