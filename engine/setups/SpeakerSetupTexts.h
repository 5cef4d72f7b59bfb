#pragma once

#include <string_view>

// The embedded speaker-setup texts. All three list the same setups in the same order and differ
// only in channel order, because hosts deliver multichannel buses in different orders.
namespace quolt::mirova::resources
{
// Every host without its own variant.
extern const std::string_view speaker_setups_yml;
// GarageBand, Logic Pro and MainStage.
extern const std::string_view speaker_setups_logic_yml;
// REAPER.
extern const std::string_view speaker_setups_reaper_yml;
}
