#pragma once

// The tree the state fuzz target restores into and its seeds are made from: the plug-in's layout
// over three setups and two headphone models.

#include "engine/params/ParameterSpecSet.h"
#include "tests/processor/TreeProcessor.h"

#include <string>
#include <vector>

namespace fuzzing {

struct StateFixture {
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::string> models{"Model A", "Model B"};
    quolt::mirova::ParameterSpecSet specs{{"Stereo", "5.1", "7.1.4"}, models};
    quolt::mirova::test::TreeProcessor processor{specs};
    juce::AudioProcessorValueTreeState& tree = processor.tree;
};

} // namespace fuzzing
