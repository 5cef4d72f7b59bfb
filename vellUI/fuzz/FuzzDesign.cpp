// Design documents as the editor uses them: read into a model, built into a view by the widget
// factory, drawn. A document gives a view or its error (std::runtime_error for a text that is no
// design document or names an unknown type, FileCompatibilityException for a number that does not
// fit); anything else ends the program, which libFuzzer reports as a crash with its input.

#include "vellUI/ComponentFactory.h"
#include "vellUI/ComponentSerializer.h"
#include "vellUI/DesignView.h"

#include <cstddef>
#include <cstdint>

using namespace quolt::vellUI;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: JUCE's shutdown at exit would free its caches a second time.
    static const auto* gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    try {
        const auto reader = ComponentFactory::createComponentReader(std::string(reinterpret_cast<const char*>(data), size));
        DesignView view(*reader);
        // Drawn small: the cost of a large canvas is its pixels, not the widgets' code.
        if (view.getWidth() <= 4096 && view.getHeight() <= 4096) {
            for (const auto& widget : view.widgets())
                widget->setVisible(true);
            snapshot(view, 0.25f);
        }
    } catch (const FileCompatibilityException&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
