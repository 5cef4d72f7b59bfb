#pragma once

#include "core/IFactory.h"
#include "services/host/IProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quolt::mirova {

// Makes the plug-in's editor. The editor layer defines it; the plug-in layer only calls it, so
// neither layer includes the other. Message thread; the caller owns the result. The factory is the
// processor's and outlives the editor.
juce::AudioProcessorEditor* makeEditor(juce::AudioProcessor& audioProcessor, IProcessor& processor,
                                       const core::IFactory& factory);

} // namespace quolt::mirova
