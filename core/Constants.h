#pragma once

#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"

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

} // namespace quolt::mirova::core::Constants
