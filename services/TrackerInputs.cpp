#include "services/TrackerInputs.h"

#include "core/OpentrackDatagram.h"
#include "core/OscPacket.h"

#include <chrono>

namespace quolt::mirova {

namespace {

using core::TrackerInput;

// The head tracker's clock: fast while it smooths, slow otherwise (time-outs, rates).
constexpr int smoothingTickMs = 20;
constexpr int idleTickMs = 100;
// The MIDI device list is checked this often, so that an unplugged tracker is lost and a
// plugged-in one is opened.
constexpr int midiCheckMs = 1000;

// Hands each readable OSC message to the head tracker.
class OscDelivery final : public core::OscPacket::Visitor {
public:
    OscDelivery(core::TrackerMessages& messages_, core::HeadTracker& tracker_, double now_)
        : messages(messages_), tracker(tracker_), now(now_)
    {
    }

    void message(const core::OscMessage& m) override
    {
        const auto decoded = messages.decode(m.address, m.arguments());
        if (!decoded)
            return;
        const auto kind = decoded->kind == core::TrackerMessages::Decoded::Kind::Recentre
                              ? core::TrackerEvent::Kind::Recentre
                              : core::TrackerEvent::Kind::Orientation;
        tracker.receive({kind, decoded->orientation, TrackerInput::Osc, std::string(m.address)}, now);
    }

private:
    core::TrackerMessages& messages;
    core::HeadTracker& tracker;
    double now;
};

} // namespace

TrackerInputs::TrackerInputs(core::HeadTracker& tracker_, std::unique_ptr<IMidiTrackerDevice> midi_)
    : tracker(tracker_),
      midi(std::move(midi_)),
      pending(queueCapacity),
      draining(queueCapacity),
      osc([this](auto bytes) { enqueue(TrackerInput::Osc, bytes); }),
      opentrack([this](auto bytes) { enqueue(TrackerInput::Opentrack, bytes); })
{
    tracker.setTrackerZero([this] { return zeroMidiTracker(); });
}

TrackerInputs::~TrackerInputs()
{
    stopTimer();
    osc.unbind();
    opentrack.unbind();
    if (midi)
        midi->close();
    cancelPendingUpdate();
    tracker.setTrackerZero({});
}

double TrackerInputs::nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TrackerInputs::applySettings(const core::TrackerSettings& newSettings)
{
    const auto previous = settings;
    const bool first = !applied;
    applied = true;
    settings = newSettings;
    tracker.setSettings(settings);
    oscMessages.setCustomAddress(settings.custom);
    if (first || previous.oscEnabled != settings.oscEnabled)
        connect();
    if (first || previous.opentrackEnabled != settings.opentrackEnabled || previous.opentrackPort != settings.opentrackPort)
        bindUdp(TrackerInput::Opentrack, opentrack, settings.opentrackEnabled, settings.opentrackPort);
    if (first || previous.midiDevice != settings.midiDevice)
        openMidi();
    startTimer(idleTickMs);
}

bool TrackerInputs::connect()
{
    bindUdp(TrackerInput::Osc, osc, settings.oscEnabled, oscPort);
    return !settings.oscEnabled || osc.isBound();
}

void TrackerInputs::requestConnect()
{
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        connect();
        return;
    }
    connectRequested = true;
    triggerAsyncUpdate();
}

void TrackerInputs::bindUdp(TrackerInput input, UdpReceiver& receiver, bool enabled, unsigned long port)
{
    core::TrackerInputState state;
    state.enabled = enabled;
    state.where = "UDP port " + std::to_string(port);
    if (enabled)
        state.error = receiver.bind(port);
    else
        receiver.unbind();
    state.bound = receiver.isBound();
    tracker.setInputState(input, std::move(state));
}

void TrackerInputs::openMidi()
{
    core::TrackerInputState state;
    state.enabled = !settings.midiDevice.empty();
    state.where = settings.midiDevice;
    state.sendsOnChange = true;
    if (midi) {
        midi->close();
        if (state.enabled) {
            midiMessages = core::MidiTrackerMessages();
            state.error = midi->open(settings.midiDevice, [this](auto bytes) { enqueue(TrackerInput::Midi, bytes); });
            // Other devices ignore a SysEx that is not their maker's.
            if (state.error.empty())
                midi->send(core::supperwareStartMessage(core::SupperwareRate::Hz100, core::SupperwareFormat::Quaternion));
        }
        state.bound = midi->isOpen();
    } else if (state.enabled) {
        state.error = "MIDI is not available";
    }
    tracker.setInputState(TrackerInput::Midi, std::move(state));
}

bool TrackerInputs::zeroMidiTracker()
{
    if (!midi || !midi->isOpen() || midiMessages.detected() != core::MidiTracker::Supperware)
        return false;
    midi->send(core::supperwareZeroMessage());
    return true;
}

void TrackerInputs::enqueue(TrackerInput input, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > maximumMessage)
        return;
    {
        const std::lock_guard lock(queueLock);
        Message& slot = pending[pendingCount < queueCapacity ? pendingCount++ : queueCapacity - 1];
        slot.input = input;
        slot.size = static_cast<std::uint16_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), slot.bytes.begin());
    }
    triggerAsyncUpdate();
}

void TrackerInputs::handleAsyncUpdate()
{
    if (connectRequested.exchange(false))
        connect();
    std::size_t count = 0;
    {
        const std::lock_guard lock(queueLock);
        std::swap(pending, draining);
        count = pendingCount;
        pendingCount = 0;
    }
    const double now = nowMs();
    for (std::size_t i = 0; i < count; ++i)
        decode(draining[i], now);
}

void TrackerInputs::decode(const Message& message, double now)
{
    const std::span<const std::uint8_t> bytes(message.bytes.data(), message.size);
    switch (message.input) {
    case TrackerInput::Osc: {
        OscDelivery delivery(oscMessages, tracker, now);
        core::OscPacket::read(bytes, delivery);
        break;
    }
    case TrackerInput::Opentrack:
        if (const auto orientation = core::decodeOpentrackDatagram(bytes))
            tracker.receive({core::TrackerEvent::Kind::Orientation, *orientation, TrackerInput::Opentrack, "opentrack"},
                            now);
        break;
    case TrackerInput::Midi:
        if (const auto decoded = midiMessages.decode(bytes)) {
            const bool supperware = midiMessages.detected() == core::MidiTracker::Supperware;
            tracker.receive({core::TrackerEvent::Kind::Orientation, decoded->orientation, TrackerInput::Midi,
                             supperware ? "Supperware Head Tracker 1" : "MrHeadTracker"},
                            now);
        }
        break;
    }
}

void TrackerInputs::timerCallback()
{
    tracker.tick(nowMs());
    const int interval = settings.smoothingMs > 0 && tracker.isTracking() ? smoothingTickMs : idleTickMs;
    if (getTimerInterval() != interval)
        startTimer(interval);
    midiCheckCountdown -= interval;
    if (midiCheckCountdown > 0 || settings.midiDevice.empty() || !midi)
        return;
    midiCheckCountdown = midiCheckMs;
    // An unplugged tracker is lost; a plugged-in one is opened.
    const auto inputs = midi->availableInputs();
    const bool present = std::find(inputs.begin(), inputs.end(), settings.midiDevice) != inputs.end();
    if (present != midi->isOpen())
        openMidi();
}

std::string TrackerInputs::describe() const { return tracker.describe(nowMs()); }

} // namespace quolt::mirova
