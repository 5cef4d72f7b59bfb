#pragma once

#include "core/HeadOrientation.h"
#include "core/TrackerMessages.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Head trackers that speak MIDI, recognised by what they send:
//
// MrHeadTracker (and its forks): a quaternion as four 14-bit controllers on any channel, each sent
// as its LSB (CC 48-51) then its MSB (CC 16-19), for w, x, y, z in that order, value =
// (128 MSB + LSB) / 8191 - 1 (the firmware writes 8191 (q + 1)). The firmware sends a component
// only when it changed, so no message marks the end of a frame; a component is taken when its MSB
// arrives and the quaternion is emitted at every component once all four have been heard (every
// emitted pose is then within one frame of a real one, and the last one is never held back). The
// quaternion is in the ambisonic axes and read as IEM SceneRotator reads it, like
// /SceneRotator/quaternions. The firmware's yaw/pitch/roll mode reuses CC 16-18 and 48-50; without
// CC 19 it never completes a quaternion and is ignored.
//
// Supperware Head Tracker 1: SysEx with manufacturer id 00 21 42. It sends orientations in the
// format that supperwareStartMessage asks for; both are decoded. It recentres itself on
// supperwareZeroMessage.
//
// Neither tracker sends a request to recentre (each is zeroed on the device), so decode yields
// orientations only. A message that is malformed (wrong length, a data byte with the top bit
// set, a SysEx without its end) decodes to nothing and changes no state. Message thread only.
namespace quolt::mirova::core {

enum class MidiTracker { None, MrHeadTracker, Supperware };

class MidiTrackerMessages {
public:
    using Decoded = TrackerMessages::Decoded;

    // One complete message: a channel message of 1 to 3 bytes (no running status), or a whole
    // SysEx from F0 to F7.
    std::optional<Decoded> decode(std::span<const std::uint8_t> message);

    // The kind of tracker heard last.
    MidiTracker detected() const { return tracker; }

private:
    std::optional<Decoded> controlChange(int controller, int value);
    std::optional<Decoded> systemExclusive(std::span<const std::uint8_t> body);

    // MrHeadTracker's w, x, y, z.
    std::array<int, 4> lsb{};
    std::array<double, 4> component{};
    unsigned heard = 0;  // bit i: component i has arrived

    MidiTracker tracker = MidiTracker::None;
};

// The SysEx VESKA sends to a Supperware Head Tracker 1.
enum class SupperwareFormat { YawPitchRoll, Quaternion };
enum class SupperwareRate { Hz25, Hz50, Hz100 };

// Turns the sensors on and asks for orientations at the rate, in the format.
std::vector<std::uint8_t> supperwareStartMessage(SupperwareRate rate, SupperwareFormat format);
// Makes the tracker's present orientation straight ahead.
std::vector<std::uint8_t> supperwareZeroMessage();

} // namespace quolt::mirova::core
