#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace quolt::mirova
{

// The embedded setup text whose channel order the host delivers: the Logic order under GarageBand,
// Logic Pro and MainStage, the REAPER order under REAPER, the default order elsewhere.
std::string_view selectSpeakerSetupText(juce::PluginHostType::HostType host);

}
