#pragma once

#include "core/Constants.h"
#include "core/HeadTracker.h"
#include "core/IOscReceiver.h"
#include "core/MidiTrackerMessages.h"
#include "core/TrackerMessages.h"
#include "services/MidiTrackerDevice.h"
#include "services/UdpReceiver.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quolt::mirova {

// The head tracker's inputs: OSC on the project's port, opentrack's UDP output on its own port,
// and a MIDI tracker. Each reads on its own thread and only queues what arrives; the message
// thread decodes the queue and hands the results to the head tracker. The inputs bind as soon as
// settings are applied (when the plug-in is made, and again when a state or the preferences
// change), not when an editor opens; closing an editor changes nothing.
class TrackerInputs final : public core::IOscReceiver, private juce::AsyncUpdater, private juce::Timer {
public:
    static constexpr unsigned long defaultPort = core::Constants::HeadTracking::defaultPort;
    // Datagrams and MIDI messages waiting for the message thread; when full, the newest replaces
    // the last one waiting (a tracker's newest pose is the one that counts).
    static constexpr std::size_t queueCapacity = 128;
    static constexpr std::size_t maximumMessage = 1024;

    TrackerInputs(core::HeadTracker& tracker, std::unique_ptr<IMidiTrackerDevice> midi);
    ~TrackerInputs() override;

    // Binds, opens or closes each input as the settings ask, and passes the corrections on.
    void applySettings(const core::TrackerSettings& settings);
    const core::TrackerSettings& getSettings() const { return settings; }

    // The OSC port: connect() rebinds it (when OSC is on); false when it cannot be bound.
    bool connect() override;
    // Any thread (a host may restore a state on another thread than the message thread): connects
    // at once on the message thread, else as soon as the message thread gets to it.
    void requestConnect();
    void setPort(unsigned long port) override { oscPort = port; }
    unsigned long getPort() const override { return oscPort; }

    void recentre() { tracker.recentre(); }
    std::string describe() const;
    std::vector<std::string> availableMidiInputs() const { return midi ? midi->availableInputs() : std::vector<std::string>{}; }

    // Decodes what is queued now, without waiting for the message loop (tests, benchmarks).
    void deliverQueued() { handleAsyncUpdate(); }

    static double nowMs();

private:
    struct Message {
        core::TrackerInput input = core::TrackerInput::Osc;
        std::uint16_t size = 0;
        std::array<std::uint8_t, maximumMessage> bytes;
    };

    void enqueue(core::TrackerInput input, std::span<const std::uint8_t> bytes);
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void decode(const Message& message, double now);
    void bindUdp(core::TrackerInput input, UdpReceiver& receiver, bool enabled, unsigned long port);
    void openMidi();
    bool zeroMidiTracker();

    core::HeadTracker& tracker;
    std::unique_ptr<IMidiTrackerDevice> midi;
    core::TrackerSettings settings;
    bool applied = false;  // every input is bound or opened at the first applySettings
    std::atomic<unsigned long> oscPort{defaultPort};
    std::atomic<bool> connectRequested{false};

    core::TrackerMessages oscMessages;
    core::MidiTrackerMessages midiMessages;

    std::mutex queueLock;
    std::vector<Message> pending;   // written by the reading threads
    std::size_t pendingCount = 0;
    std::vector<Message> draining;  // the message thread's
    int midiCheckCountdown = 0;

    UdpReceiver osc;
    UdpReceiver opentrack;
};

} // namespace quolt::mirova
