#pragma once

#include "engine/params/ParameterSpecSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quolt::mirova
{

// One host parameter per spec that is a host parameter, in set order; every id carries
// versionHint (see computeParameterVersionHint). A choice of fewer than two entries gets two
// positions that show the same entry (see hostChoiceCount), so that every parameter has a range.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(const IParameterSpecSet& specSet,
                                                                          int versionHint);

}
