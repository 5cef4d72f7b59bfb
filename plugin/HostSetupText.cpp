/*
 * Chooses the embedded speaker-setup text by host type alone: Apple hosts get the Logic order,
 * REAPER its own, and every other host the default.
 */
#include "plugin/HostSetupText.h"

#include "engine/setups/SpeakerSetupTexts.h"

namespace quolt::mirova
{

std::string_view selectSpeakerSetupText(juce::PluginHostType::HostType host)
{
    using Host = juce::PluginHostType;
    if (host == Host::AppleGarageBand || host == Host::AppleLogic || host == Host::AppleMainStage)
        return resources::speaker_setups_logic_yml;
    if (host == Host::Reaper)
        return resources::speaker_setups_reaper_yml;
    return resources::speaker_setups_yml;
}

}
