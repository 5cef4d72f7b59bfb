// Renders every widget type of the toolkit in its states, and the four embedded designs at scales
// 1 and 2, into PNG files. Needs no display.
#include "vellUI/ComponentFactory.h"
#include "vellUI/DesignView.h"
#include "vellUI/Fonts.h"
#include "vellUI/Media.h"
#include "vellUI/Widgets.h"
#include "vellUI/core/ComponentType.h"
#include "vellUI/core/ParameterSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

using namespace quolt::vellUI;

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

// One state of one widget: a caption and what to do to the fresh widget before drawing it.
struct Sample {
    juce::String caption;
    std::function<void(juce::Component&)> prepare;
};

void setButton(juce::Component& component, juce::Button::ButtonState state)
{
    if (auto* button = dynamic_cast<juce::Button*>(&component))
        button->setState(state);
}

std::vector<Sample> samplesFor(const std::string& type)
{
    const auto disabled = Sample{"disabled", [](juce::Component& c) { c.setEnabled(false); }};
    const bool toggle = type == "TextToggle" || type == "PowerToggle" || type == "CheckBox" || type == "OutlinedTextToggle"
        || type == "VisualizerToggle" || type == "DisclosureTriangle";
    const bool button = type == "TextButton" || type == "CogButton" || type == "CrossButton" || type == "MusicNoteButton"
        || type == "LeftArrowButton" || type == "RightArrowButton" || type == "IconLinkButton";
    std::vector<Sample> samples;
    if (toggle) {
        for (const bool on : {false, true}) {
            const juce::String prefix = on ? "on " : "off ";
            const auto set = [on](juce::Component& c) { dynamic_cast<juce::Button&>(c).setToggleState(on, juce::dontSendNotification); };
            samples.push_back({prefix + "normal", set});
            samples.push_back({prefix + "hover", [set](juce::Component& c) { set(c); setButton(c, juce::Button::buttonOver); }});
            samples.push_back({prefix + "pressed", [set](juce::Component& c) { set(c); setButton(c, juce::Button::buttonDown); }});
            samples.push_back({prefix + "disabled", [set](juce::Component& c) { set(c); c.setEnabled(false); }});
        }
    } else if (button) {
        samples = {{"normal", {}}, {"hover", [](juce::Component& c) { setButton(c, juce::Button::buttonOver); }},
            {"pressed", [](juce::Component& c) { setButton(c, juce::Button::buttonDown); }}, disabled};
    } else if (type == "TernaryButton") {
        for (int state = 0; state < 3; ++state) {
            const auto set = [state](juce::Component& c) { dynamic_cast<TernaryButton&>(c).setState(static_cast<TernaryButton::State>(state)); };
            const juce::String prefix = "state " + juce::String(state) + " ";
            samples.push_back({prefix + "normal", set});
            samples.push_back({prefix + "hover", [set](juce::Component& c) { set(c); setButton(c, juce::Button::buttonOver); }});
            samples.push_back({prefix + "pressed", [set](juce::Component& c) { set(c); setButton(c, juce::Button::buttonDown); }});
        }
        samples.push_back(disabled);
    } else if (type == "TernaryLight") {
        for (unsigned long state = 0; state < 3; ++state)
            samples.push_back({"state " + juce::String(state), [state](juce::Component& c) { dynamic_cast<TernaryLight&>(c).setState(state); }});
    } else if (type == "Knob" || type == "RotarySlider" || type == "LinearSlider" || type == "ValueField") {
        for (const double value : {0.0, 0.25, 0.5, 0.75, 1.0})
            samples.push_back({"value " + juce::String(value, 2), [value](juce::Component& c) {
                auto& slider = dynamic_cast<juce::Slider&>(c);
                slider.setRange(0.0, 1.0);
                slider.setValue(value, juce::dontSendNotification);
            }});
        samples.push_back({"disabled 0.60", [](juce::Component& c) {
            auto& slider = dynamic_cast<juce::Slider&>(c);
            slider.setRange(0.0, 1.0);
            slider.setValue(0.6, juce::dontSendNotification);
            c.setEnabled(false);
        }});
    } else if (type == "Meter") {
        for (const float level : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
            samples.push_back({"level " + juce::String(level, 2), [level](juce::Component& c) {
                dynamic_cast<Meter&>(c).setBarAndIndicator(level, juce::jmin(1.0f, level + 0.1f));
            }});
        samples.push_back({"warning", [](juce::Component& c) {
            auto& meter = dynamic_cast<Meter&>(c);
            meter.setBarAndIndicator(0.9f, 1.0f);
            meter.showWarningColor(true);
        }});
        samples.push_back({"disabled", [](juce::Component& c) {
            dynamic_cast<Meter&>(c).setBarAndIndicator(0.5f, 0.6f);
            c.setEnabled(false);
        }});
    } else if (type == "DropDownMenu" || type == "ComboBox") {
        const auto fill = [](juce::Component& c) {
            auto& box = dynamic_cast<juce::ComboBox&>(c);
            box.addItemList({"7.1.4", "5.1", "Stereo"}, 1);
            box.setSelectedItemIndex(0, juce::dontSendNotification);
        };
        samples = {{"normal", fill}, {"disabled", [fill](juce::Component& c) { fill(c); c.setEnabled(false); }}};
    } else if (type == "TextField") {
        const auto fill = [](juce::Component& c) { dynamic_cast<juce::TextEditor&>(c).setText("7001", false); };
        samples = {{"normal", fill}, {"empty", {}}, {"disabled", [fill](juce::Component& c) { fill(c); c.setEnabled(false); }}};
    } else {
        samples = {{"normal", {}}, disabled};
    }
    return samples;
}

// A contact sheet: one row per widget type, its states side by side with captions.
juce::Image widgetSheet(float scale)
{
    const ComponentFactory factory;
    constexpr int captionHeight = 14, margin = 12, nameWidth = 150;
    struct Cell {
        juce::Image image;
        juce::String caption;
    };
    std::vector<std::pair<juce::String, std::vector<Cell>>> rows;
    int sheetWidth = 0, sheetHeight = margin;
    for (const auto& type : core::componentTypes()) {
        // Tiny widgets are shown larger so that their drawing can be seen.
        const int factor = juce::jmax(1, 40 / juce::jmax(1, juce::jmin(type.defaultWidth, type.defaultHeight)));
        const int w = juce::jmin(type.defaultWidth * juce::jmin(factor, 4), 260);
        const int h = juce::jmin(type.defaultHeight * juce::jmin(factor, 4), 200);
        std::vector<Cell> cells;
        for (const auto& sample : samplesFor(type.name)) {
            core::ComponentPropertySet properties;
            properties.typeName = type.name;
            properties.name = type.name;
            properties.bounds = {0, 0, w, h};
            properties.isVisible = true;
            properties.parameterSet = type.makeDefault();
            auto widget = factory.createComponent(properties);
            if (sample.prepare)
                sample.prepare(*widget);
            cells.push_back({snapshot(*widget, scale), sample.caption});
        }
        int rowWidth = nameWidth;
        for (const auto& cell : cells)
            rowWidth += cell.image.getWidth() + margin;
        sheetWidth = juce::jmax(sheetWidth, rowWidth + margin);
        sheetHeight += juce::roundToInt(static_cast<float>(h) * scale) + captionHeight + margin;
        rows.emplace_back(juce::String(type.name) + " (" + juce::String(type.defaultWidth) + " x " + juce::String(type.defaultHeight) + ")",
            std::move(cells));
    }
    juce::Image sheet(juce::Image::ARGB, sheetWidth, sheetHeight, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff1b1d20));
    int y = margin;
    for (const auto& [name, cells] : rows) {
        g.setColour(juce::Colours::white);
        g.setFont(Fonts::get("Fira Sans Regular").withHeight(13.0f));
        g.drawText(name, margin, y, nameWidth - margin, 20, juce::Justification::centredLeft, true);
        int x = nameWidth;
        int rowHeight = 0;
        for (const auto& cell : cells) {
            g.drawImageAt(cell.image, x, y);
            g.setColour(juce::Colours::grey);
            g.setFont(Fonts::get("Fira Sans Light").withHeight(11.0f));
            g.drawText(cell.caption, x, y + cell.image.getHeight() + 1, juce::jmax(cell.image.getWidth(), 60), captionHeight - 1,
                juce::Justification::centredLeft, false);
            x += juce::jmax(cell.image.getWidth(), 60) + margin;
            rowHeight = juce::jmax(rowHeight, cell.image.getHeight());
        }
        y += rowHeight + captionHeight + margin;
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    juce::String out;
    for (int i = 1; i < argc; ++i) {
        const juce::String argument(argv[i]);
        if (argument == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (argument == "--help" || argument == "-h") {
            std::cout << "usage: veska-gallery --out DIR\n";
            return 0;
        }
    }
    if (out.isEmpty()) {
        std::cerr << "usage: veska-gallery --out DIR\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(out);
    if (!folder.createDirectory()) {
        std::cerr << "veska-gallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    bool ok = true;
    for (const float scale : {1.0f, 2.0f}) {
        const juce::String suffix = scale == 1.0f ? ".png" : "@2x.png";
        ok &= writePng(widgetSheet(scale), folder.getChildFile("widgets" + suffix));
        for (const char* name : {"main", "settings", "warning", "info"}) {
            const auto xml = media::design(name);
            if (xml.empty()) {
                std::cerr << "veska-gallery: the build has no design \"" << name << "\"\n";
                ok = false;
                continue;
            }
            try {
                const auto reader = ComponentFactory::createComponentReader(std::string(xml));
                DesignView view(*reader);
                ok &= writePng(snapshot(view, scale), folder.getChildFile(juce::String(name) + suffix));
            } catch (const std::exception& error) {
                std::cerr << "veska-gallery: design \"" << name << "\": " << error.what() << "\n";
                ok = false;
            }
        }
    }
    std::cout << "veska-gallery: images in " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
