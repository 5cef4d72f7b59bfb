#pragma once

#include "core/Constants.h"
#include "core/IValues.h"
#include "engine/IEngine.h"

#include <array>

namespace quolt::mirova::core {

// The channel states of the main view, channel 1 first. Referenced, never owned; none may be null.
using ChannelStateValues = std::array<IChoiceValue<engine::ChannelState>*, Constants::channelCount>;

} // namespace quolt::mirova::core
