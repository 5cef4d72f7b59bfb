#pragma once

#include "core/HeadOrientation.h"
#include "core/IValues.h"
#include "core/TrackerMessages.h"

#include <array>
#include <functional>
#include <string>

// Where tracked orientations meet the plug-in: every input's decoded messages arrive here, are
// corrected (inverted axes, recentred, smoothed) and become the head rotation; the connection
// state and a status text tell the user what is true. Message thread only; times are in ms of a
// monotonic clock, passed in so that tests control them.
namespace quolt::mirova::core {

enum class TrackerInput { Osc = 0, Opentrack = 1, Midi = 2 };
inline constexpr std::size_t trackerInputCount = 3;

// The user's tracker options, kept in the preferences (they belong to the machine and the
// tracker, not to a project). The OSC port is part of a project's state instead.
struct TrackerSettings {
    static constexpr unsigned long defaultOpentrackPort = 4242;
    static constexpr int maximumSmoothingMs = 1000;

    bool oscEnabled = true;
    bool opentrackEnabled = false;
    unsigned long opentrackPort = defaultOpentrackPort;
    std::string midiDevice;  // the MIDI input's name; empty: none
    bool invertYaw = false;
    bool invertPitch = false;
    bool invertRoll = false;
    int smoothingMs = 0;  // time constant; 0: off
    CustomTrackerAddress custom;

    bool operator==(const TrackerSettings&) const = default;
};

// One decoded message of an input.
struct TrackerEvent {
    enum class Kind { Orientation, Recentre };
    Kind kind = Kind::Orientation;
    HeadOrientation orientation;
    TrackerInput input = TrackerInput::Osc;
    std::string source;  // the OSC address, "opentrack", or the MIDI tracker's name
};

// What an input's receiver reports of itself.
struct TrackerInputState {
    bool enabled = false;
    bool bound = false;       // port bound, or MIDI device open
    std::string where;        // "UDP port 7001", the MIDI device's name
    std::string error;        // why binding or opening failed; empty when bound
    bool sendsOnChange = false;  // silence means a still head, not a lost tracker
};

class HeadTracker {
public:
    // Without a valid message for this long, a tracker that sends continuously counts as lost.
    static constexpr double timeoutMs = 5000.0;

    // The connection state takes the values of ConnectionState (HeadTrackingSynchronizers.h).
    HeadTracker(IYprValue& headRotation, IIntValue& connectionState);

    void setSettings(const TrackerSettings& settings);
    // Called on recentre while the MIDI input is the one heard last; returns true when the tracker
    // itself was zeroed (its next messages are then already relative to the new straight ahead).
    void setTrackerZero(std::function<bool()> zero) { trackerZero = std::move(zero); }

    void receive(const TrackerEvent& event, double nowMs);
    // Makes the present orientation straight ahead.
    void recentre();
    // Advances smoothing and the time-out; called regularly (every 20 ms or so).
    void tick(double nowMs);

    void setInputState(TrackerInput input, TrackerInputState state);
    const TrackerInputState& inputState(TrackerInput input) const
    {
        return inputs[static_cast<std::size_t>(input)];
    }

    bool isTracking() const { return tracking; }
    // Messages per second over the last second or so.
    double messageRate() const { return rate; }
    // Two or three lines for the status light: what is bound or blocked (and why), the input and
    // address heard last, the message rate, the time since the last valid message, idle or lost.
    std::string describe(double nowMs) const;

private:
    HeadOrientation corrected(const HeadOrientation& raw) const;
    void publish();
    void updateConnectionState();

    IYprValue& headRotation;
    IIntValue& connectionState;
    TrackerSettings settings;
    std::function<bool()> trackerZero;
    std::array<TrackerInputState, trackerInputCount> inputs;

    HeadOrientation latest;     // corrected, before recentring
    HeadOrientation reference;  // straight ahead
    YawPitchRoll target;        // latest relative to the reference
    YawPitchRoll smoothed;
    bool tracking = false;
    bool heardAny = false;
    TrackerInput lastInput = TrackerInput::Osc;
    std::string lastSource;
    double lastMessageMs = 0.0;
    double lastTickMs = 0.0;
    double rateWindowStartMs = 0.0;
    int rateWindowCount = 0;
    double rate = 0.0;
};

} // namespace quolt::mirova::core
