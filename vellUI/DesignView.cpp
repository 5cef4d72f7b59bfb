#include "vellUI/DesignView.h"

#include "vellUI/ComponentFactory.h"
#include "vellUI/core/ComponentType.h"

namespace quolt::vellUI {

namespace {
juce::Colour canvasColour(const std::string& text)
{
    try {
        return juce::Colour(core::text::toColour(text));
    } catch (const std::logic_error&) {
        return juce::Colours::black;
    }
}
} // namespace

DesignView::DesignView(const core::IComponentReader& reader)
    : background(canvasColour(reader.getCanvasPropertySet().color))
{
    const ComponentFactory factory;
    for (const auto& properties : reader.get()) {
        children.push_back(factory.createComponent(properties));
        addChildComponent(*children.back());
    }
    const auto& size = reader.getCanvasPropertySet().size;
    setSize(size.width, size.height);
}

juce::Component* DesignView::find(const juce::String& name) const
{
    for (const auto& child : children)
        if (child->getName() == name)
            return child.get();
    return nullptr;
}

void DesignView::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

juce::Image snapshot(juce::Component& component, float scale)
{
    const int width = juce::roundToInt(static_cast<float>(component.getWidth()) * scale);
    const int height = juce::roundToInt(static_cast<float>(component.getHeight()) * scale);
    juce::Image image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
    return image;
}

} // namespace quolt::vellUI
