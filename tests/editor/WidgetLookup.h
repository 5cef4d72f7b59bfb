#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

namespace quolt::mirova::test {

// The first widget of that record name and class under root, depth first.
template <typename Widget>
Widget* findWidget(juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren()) {
        if (auto* found = dynamic_cast<Widget*>(child); found != nullptr && child->getName() == name) {
            return found;
        }
        if (auto* found = findWidget<Widget>(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

template <typename Widget>
Widget& widget(juce::Component& root, const juce::String& name)
{
    if (auto* found = findWidget<Widget>(root, name)) {
        return *found;
    }
    throw std::bad_cast();
}

} // namespace quolt::mirova::test
