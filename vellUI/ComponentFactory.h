#pragma once

#include "vellUI/core/ComponentManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace quolt::vellUI {

// Builds live widgets from the records of a design document.
class ComponentFactory {
public:
    // The widget of the record's type, configured from its parameter set, with bounds, identity,
    // name, visibility, accessibility and tooltip applied. std::runtime_error("ComponentFactory:
    // unknown type") for a type outside the catalogue; std::bad_any_cast for a parameter set of
    // another type.
    std::unique_ptr<juce::Component> createComponent(const core::ComponentPropertySet& properties) const;

    // A fresh model of the design document (its read results are discarded).
    static std::unique_ptr<core::IComponentReader> createComponentReader(const std::string& xml);
};

} // namespace quolt::vellUI
