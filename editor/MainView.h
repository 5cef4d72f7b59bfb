#pragma once

#include "core/FocusOrder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quolt::mirova {

// The view holding every widget of the main design; keyboard focus moves through the widgets in the
// design's explicit focus order, skipping disabled ones.
class MainView final : public juce::Component {
public:
    class Traverser final : public juce::ComponentTraverser {
    public:
        explicit Traverser(juce::Component& root);
        juce::Component* getDefaultComponent(juce::Component*) override { return order.getDefaultComponent(); }
        juce::Component* getNextComponent(juce::Component* current) override;
        juce::Component* getPreviousComponent(juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents(juce::Component*) override { return order.getAllComponents(); }

    private:
        core::FocusOrder<juce::Component> order;
    };

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        return std::make_unique<Traverser>(*this);
    }
};

} // namespace quolt::mirova
