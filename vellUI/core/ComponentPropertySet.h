#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

namespace quolt::vellUI::core {

struct CanvasPropertySet {
    struct Size {
        int width = 600;
        int height = 400;
    };
    Size size;
    std::string color = "FF000000"; // as written in the document
};

struct Accessibility {
    bool enabled = false;
    int order = 0;
    std::string title;
    std::string description;
};

struct Bounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One widget record of a design document.
struct ComponentPropertySet {
    std::string uuid;
    std::string name;
    Bounds bounds;
    std::string typeName;
    std::any parameterSet; // the parameter-set record of the type (see ComponentType)
    bool isVisible = false;
    bool isEnabled = true;
    std::string tooltip;
    Accessibility accessibility;
};

struct Error {
    enum Kind : std::uint8_t {
        missingKey = 1,   // the key was missing: its default was used
        unknownValue = 2, // the value names nothing known (a font outside the registry): default used
    };
    std::uint8_t kind = missingKey;
    std::string key;
};

// What converting one component's parameters found.
struct Result {
    std::string name;
    std::vector<Error> errors;
};

} // namespace quolt::vellUI::core
