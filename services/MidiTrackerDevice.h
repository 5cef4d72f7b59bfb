#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quolt::mirova {

// The MIDI input a head tracker is plugged into, opened by the plug-in itself (the host-facing
// buses carry no MIDI), and the output of the same name where the tracker takes commands. A seam:
// tests replace the system's devices.
class IMidiTrackerDevice {
public:
    // Called on the MIDI thread with one complete message (a whole SysEx included).
    using Handler = std::function<void(std::span<const std::uint8_t> message)>;

    virtual ~IMidiTrackerDevice() = default;
    virtual std::vector<std::string> availableInputs() const = 0;
    // Closes any open device, then opens the named one. Empty on success, else why not.
    virtual std::string open(const std::string& name, Handler handler) = 0;
    // The handler is not called after this returns.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // To the output of the open device's name, when there is one.
    virtual void send(std::span<const std::uint8_t> message) = 0;
};

// The system's MIDI devices.
std::unique_ptr<IMidiTrackerDevice> makeSystemMidiTrackerDevice();

} // namespace quolt::mirova
