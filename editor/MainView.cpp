/*
 * Gives the main view a keyboard traverser that follows explicit focus order and skips disabled
 * widgets.
 */
#include "editor/MainView.h"

namespace quolt::mirova {

namespace {

// A component counts as enabled only if it and every ancestor are enabled.
bool enabledWithAncestors(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent()) {
        if (!c->isEnabled()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Collects the tree once by explicit focus order, leaving out inaccessible components, and filters
// candidates with enabledWithAncestors.
MainView::Traverser::Traverser(juce::Component& root)
    : order(core::FocusOrder<juce::Component>::collect(
                root, [](juce::Component& c) { return c.getChildren(); },
                [](juce::Component& c) { return c.getExplicitFocusOrder(); },
                [](juce::Component& c) { return c.isAccessible() == false; }),
            enabledWithAncestors)
{
}

// Steps from the current component's explicit order, or from 0 when there is no current component.
juce::Component* MainView::Traverser::getNextComponent(juce::Component* current)
{
    return order.getNextComponent(current != nullptr ? current->getExplicitFocusOrder() : 0);
}

juce::Component* MainView::Traverser::getPreviousComponent(juce::Component* current)
{
    return order.getPreviousComponent(current != nullptr ? current->getExplicitFocusOrder() : 0);
}

} // namespace quolt::mirova
