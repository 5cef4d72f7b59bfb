/*
 * Builds the JUCE parameter layout by visiting every spec in the set and adding one host parameter
 * of the matching JUCE kind. The spec's type tag chooses the branch and the concrete spec class to
 * cast to. Each parameter ID carries the same versionHint, and the display name comes straight
 * from the spec.
 */
#include "plugin/ParameterLayout.h"

namespace quolt::mirova
{

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(const IParameterSpecSet& specSet,
                                                                          int versionHint)
{
    using namespace core;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    specSet.onAllParameterSpecs([&](const ParameterSpec& spec) {
        // These specs get no host parameter at all, so the host never sees their IDs.
        if (spec.notHostParameter)
            return;
        // Every ID shares one versionHint, so a change to the hint applies to the whole layout.
        const juce::ParameterID id{juce::String(spec.id), versionHint};
        const juce::String name(spec.name);
        switch (spec.type)
        {
            case ParameterType::Integer:
            {
                // Each downcast is valid only because type names the spec's concrete class; the
                // four branches depend on that pairing.
                const auto& s = static_cast<const ParameterSpecInt&>(spec);
                layout.add(std::make_unique<juce::AudioParameterInt>(
                    id, name, s.minimum, s.maximum, s.defaultValue,
                    juce::AudioParameterIntAttributes().withLabel(juce::String(s.unit))));
                break;
            }
            case ParameterType::Float:
            {
                const auto& s = static_cast<const ParameterSpecFloat&>(spec);
                // The 0.01 interval snaps host values to hundredths of the plain range, and the
                // spec's skew shapes how normalised positions map onto that range.
                layout.add(std::make_unique<juce::AudioParameterFloat>(
                    id, name, juce::NormalisableRange<float>(s.minimum, s.maximum, 0.01f, s.skew), s.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel(juce::String(s.unit))));
                break;
            }
            case ParameterType::Choice:
            {
                const auto& s = static_cast<const ParameterSpecChoice&>(spec);
                juce::StringArray choices;
                // The length is passed with the data, so choice text is converted from exactly its
                // own bytes and needs no terminator.
                for (const auto& choice : s.choices)
                    choices.add(juce::String::fromUTF8(choice.data(), static_cast<int>(choice.size())));
                // A one-entry choice (a catalogue of one headphone model, or none) spans two
                // positions, both showing that entry: hosts then see a range and two steps.
                while (static_cast<std::size_t>(choices.size()) < hostChoiceCount(s.choices.size()))
                    choices.add(choices.isEmpty() ? juce::String() : choices[choices.size() - 1]);
                // defaultIndex indexes the padded list, so for a single-entry choice both 0 and 1
                // show the same entry.
                layout.add(std::make_unique<juce::AudioParameterChoice>(id, name, choices,
                                                                        static_cast<int>(s.defaultIndex)));
                break;
            }
            case ParameterType::Boolean:
            {
                const auto& s = static_cast<const ParameterSpecBool&>(spec);
                layout.add(std::make_unique<juce::AudioParameterBool>(id, name, s.defaultValue));
                break;
            }
        }
    });
    return layout;
}

}
