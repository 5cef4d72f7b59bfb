#include "plugin/Processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The wrapper that asks is known before the processor exists (each format is its own binary).
    return new quolt::mirova::Processor(juce::PluginHostType::getPluginLoadedAs());
}
