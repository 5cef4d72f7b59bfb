#include "core/HeadTracker.h"

#include "core/HeadTrackingSynchronizers.h"

#include <cmath>
#include <cstdio>

namespace quolt::mirova::core {

namespace {

constexpr const char* inputNames[trackerInputCount] = {"OSC", "opentrack", "MIDI"};

const char* nameOf(TrackerInput input) { return inputNames[static_cast<std::size_t>(input)]; }

// One step of a first-order low pass on an angle, the short way round.
double approach(double from, double to, double alpha) { return wrapDegrees(from + alpha * wrapDegrees(to - from)); }

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

HeadTracker::HeadTracker(IYprValue& headRotation_, IIntValue& connectionState_)
    : headRotation(headRotation_), connectionState(connectionState_)
{
}

void HeadTracker::setSettings(const TrackerSettings& newSettings)
{
    const bool inverted = newSettings.invertYaw != settings.invertYaw || newSettings.invertPitch != settings.invertPitch
                          || newSettings.invertRoll != settings.invertRoll;
    settings = newSettings;
    if (inverted)
        reference = HeadOrientation();  // a reference taken under other signs would no longer be straight ahead
}

HeadOrientation HeadTracker::corrected(const HeadOrientation& raw) const
{
    if (!settings.invertYaw && !settings.invertPitch && !settings.invertRoll)
        return raw;
    auto angles = raw.toYawPitchRoll();
    angles.yaw = settings.invertYaw ? -angles.yaw : angles.yaw;
    angles.pitch = settings.invertPitch ? -angles.pitch : angles.pitch;
    angles.roll = settings.invertRoll ? -angles.roll : angles.roll;
    return HeadOrientation::fromYawPitchRoll(angles);
}

void HeadTracker::receive(const TrackerEvent& event, double nowMs)
{
    if (event.kind == TrackerEvent::Kind::Recentre) {
        recentre();
        return;
    }
    latest = corrected(event.orientation);
    target = latest.relativeTo(reference).toYawPitchRoll();
    const bool resumed = !tracking;
    tracking = true;
    heardAny = true;
    lastInput = event.input;
    lastSource = event.source;
    lastMessageMs = nowMs;
    ++rateWindowCount;
    if (resumed || settings.smoothingMs <= 0) {
        smoothed = target;
        lastTickMs = nowMs;
        publish();
    }
    updateConnectionState();
}

void HeadTracker::recentre()
{
    // Only the MIDI tracker can zero itself; any other input is recentred here.
    const bool zeroedByTracker = lastInput == TrackerInput::Midi && trackerZero && trackerZero();
    reference = zeroedByTracker ? HeadOrientation() : latest;
    if (zeroedByTracker)
        latest = HeadOrientation();
    target = latest.relativeTo(reference).toYawPitchRoll();
    if (tracking) {
        smoothed = target;
        publish();
    }
}

void HeadTracker::tick(double nowMs)
{
    const double elapsedWindow = nowMs - rateWindowStartMs;
    if (elapsedWindow >= 1000.0) {
        rate = rateWindowCount * 1000.0 / elapsedWindow;
        rateWindowCount = 0;
        rateWindowStartMs = nowMs;
    }
    if (tracking) {
        const auto& input = inputs[static_cast<std::size_t>(lastInput)];
        const bool idle = input.sendsOnChange && input.bound;
        if (!input.bound || (!idle && nowMs - lastMessageMs > timeoutMs)) {
            tracking = false;
            updateConnectionState();
            return;
        }
        if (settings.smoothingMs > 0 && nowMs > lastTickMs) {
            const double alpha = 1.0 - std::exp(-(nowMs - lastTickMs) / settings.smoothingMs);
            smoothed = {approach(smoothed.yaw, target.yaw, alpha), approach(smoothed.pitch, target.pitch, alpha),
                        approach(smoothed.roll, target.roll, alpha)};
            publish();
        }
    }
    lastTickMs = nowMs;
}

void HeadTracker::publish()
{
    headRotation.set(static_cast<float>(smoothed.yaw), static_cast<float>(smoothed.pitch),
                     static_cast<float>(smoothed.roll));
}

void HeadTracker::setInputState(TrackerInput input, TrackerInputState state)
{
    inputs[static_cast<std::size_t>(input)] = std::move(state);
    if (tracking && input == lastInput && !inputs[static_cast<std::size_t>(input)].bound)
        tracking = false;
    updateConnectionState();
}

void HeadTracker::updateConnectionState()
{
    int state = portAvailable;
    if (tracking) {
        state = messageReceived;
    } else {
        for (const auto& input : inputs) {
            if (input.enabled && !input.error.empty())
                state = portBlocked;
        }
    }
    if (connectionState.get() != state)
        connectionState.set(state);
}

std::string HeadTracker::describe(double nowMs) const
{
    std::string text;
    for (std::size_t i = 0; i < trackerInputCount; ++i) {
        const auto& input = inputs[i];
        if (!input.enabled)
            continue;
        text += std::string(inputNames[i]) + ": ";
        text += input.bound ? input.where + " ready" : input.error;
        text += "\n";
    }
    if (text.empty())
        text = "Head tracking is off\n";
    if (!heardAny)
        return text + "No tracker heard yet";
    const double since = (nowMs - lastMessageMs) / 1000.0;
    text += "Last: " + lastSource + " (" + nameOf(lastInput) + ")";
    if (tracking) {
        text += formatted(", %.0f messages/s", rate);
        const auto& input = inputs[static_cast<std::size_t>(lastInput)];
        if (input.sendsOnChange && since >= 1.0)
            text += formatted(", idle: no change for %.0f s", since);
        else
            text += formatted(", %.1f s ago", since);
    } else {
        text += formatted(", lost: nothing for %.0f s", since);
    }
    return text;
}

} // namespace quolt::mirova::core
