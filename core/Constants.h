#pragma once

#include "engine/IEngine.h"
#include "engine/params/ParameterIds.h"
#include "engine/setups/SpeakerSetups.h"

#include <array>
#include <cstddef>

// Fixed names and counts of the control layer, taken from the layers that define them.
namespace quolt::mirova::core::Constants {

// Canonical on-screen order of the loudspeakers, without and with the LFE.
using engine::smpteChannelOrder;
using engine::smpteChannelOrderWithLfe;

// Names of the three channel states, as the host shows them.
inline constexpr auto channelStates = engine::channelStateNames;

// Channel strips, speaker buttons and channel-state parameters.
inline constexpr std::size_t channelCount = engine::maximumChannelCount;

namespace HeadTracking {
// The port field accepts at most this many of these characters.
inline constexpr const char* allowedCharacters = "0123456789";
inline constexpr int maximumPortLength = 5;
inline constexpr unsigned long defaultPort = 7001;
// Committed ports above this are replaced by it.
inline constexpr unsigned long maximumPort = 65335;
} // namespace HeadTracking

namespace ITD {
inline constexpr const char* metricUnit = " cm";
inline constexpr const char* imperialUnit = " in";
inline constexpr float inchesPerCentimetre = 0.3937009871f;
inline constexpr float centimetresPerInch = 2.54f;

inline constexpr float minimumHeadCircumferenceCm = 54.0f;
inline constexpr float maximumHeadCircumferenceCm = 65.0f;
inline constexpr float minimumIntertragusDistanceCm = 13.0f;
inline constexpr float maximumIntertragusDistanceCm = 22.0f;
// The reference (dummy) head.
inline constexpr float referenceHeadHeightCm = 28.0f;
inline constexpr float referenceIntertragusDistanceCm = 15.5f;

// Scale factor in percent.
inline constexpr int step = 5;
inline constexpr int resetValue = params::itdScalePercent.defaultValue;
inline constexpr int minimum = params::itdScalePercent.minimum;
inline constexpr int maximum = params::itdScalePercent.maximum;
} // namespace ITD

// Editor scales, ascending; the window steps down through them until it fits the screen.
inline constexpr std::array<float, 7> discreteUiScaleFactors{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
inline constexpr float minimumUiScale = 0.5f;
inline constexpr float maximumUiScale = 2.0f;

} // namespace quolt::mirova::core::Constants
