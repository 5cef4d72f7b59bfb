#pragma once

#include "vellUI/core/ComponentManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quolt::vellUI {

// A whole view built from a design document's model: the canvas colour under every widget of the
// model, in drawing order, at the canvas size.
class DesignView final : public juce::Component {
public:
    explicit DesignView(const core::IComponentReader& reader);

    // The widgets in the model's order.
    const std::vector<std::unique_ptr<juce::Component>>& widgets() const { return children; }
    // The first widget with that record name, or null.
    juce::Component* find(const juce::String& name) const;

    void paint(juce::Graphics& g) override;

private:
    juce::Colour background;
    std::vector<std::unique_ptr<juce::Component>> children;
};

// The component and its children drawn into an image at a scale (2 for a double-density screen).
juce::Image snapshot(juce::Component& component, float scale = 1.0f);

} // namespace quolt::vellUI
