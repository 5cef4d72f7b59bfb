#pragma once

#include "core/IWidgets.h"
#include "core/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The window side of the editor's scaling: the screen watcher and the corner grip. Message thread.
namespace quolt::mirova {

// Watches, every 50 ms, which display shows the component (the one with the largest overlap, the last
// listed on a tie) and announces its user-area size when that size changes. The size found at
// construction is stored, not announced.
class ScreenSizeChangeNotifier final : public core::IScreenSizeChangeNotifier, private juce::Timer {
public:
    static constexpr int periodMs = 50;

    explicit ScreenSizeChangeNotifier(juce::Component& observed);
    ~ScreenSizeChangeNotifier() override;
    // While no display is known (a headless host), the screen sets no limit.
    core::Size getCurrentScreenSize() override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    // One watch step, as the timer does it.
    void check();

private:
    void timerCallback() override { check(); }
    juce::Rectangle<int> findUserArea() const;

    juce::Component& observed;
    juce::Rectangle<int> userArea;
    core::ListenerList<Listener> listeners;
};

// Corner grip: a resizable corner acting through the editor's constrainer, whose side follows the
// editor's scale (10 px at scale 1), drawn as six grey dots.
class ScaledResizableCorner final : public juce::ResizableCornerComponent, public core::IScaleComponent {
public:
    ScaledResizableCorner(juce::Component& resized, juce::ComponentBoundsConstrainer* constrainer);
    void setScale(float scale) override;
    void resized() override;
    void paint(juce::Graphics&) override {}

private:
    float scale = 1.0f;
    std::unique_ptr<juce::Drawable> grip;
};

} // namespace quolt::mirova
