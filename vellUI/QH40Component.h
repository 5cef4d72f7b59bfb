#pragma once

#include "vellUI/core/ParameterSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <unordered_map>

namespace quolt::vellUI {

// The reference dummy head with an outline scaled by the ITD factor (percent). Dragging anywhere on
// it changes the factor; the outline fades in while the factor changes, holds, then fades out.
// Message thread only.
class QH40Component final : public juce::Component,
                            public juce::SettableTooltipClient,
                            private juce::Timer,
                            private juce::Slider::Listener {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(int value) = 0;
    };

    enum class AnimationState { idle = 0, fadeInWhileDragging = 1, fadeIn = 2, hold = 3, fadeOut = 4 };

    explicit QH40Component(const core::QH40ParameterSet& record);
    ~QH40Component() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // An outside change of the factor: moves the slider (listeners are told later, from the message
    // loop) and shows the outline at once for the hold time. Nothing when the factor is shown already.
    void setValue(int value);
    int getValue() const;

    AnimationState getAnimationState() const { return animationState; }
    float getOutlineOpacity() const { return static_cast<float>(opacityStep) / 255.0f; }
    juce::Rectangle<int> getOutlineBounds() const { return outline.getBounds(); }
    // Runs one animation tick, as the timer does.
    void tick() { timerCallback(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class OutlineComponent final : public juce::Component {
    public:
        OutlineComponent();
        void paint(juce::Graphics& g) override;

    private:
        std::unique_ptr<juce::Drawable> drawing;
    };

    void timerCallback() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    // Moves the opacity by delta, held in 1/255 steps; returns the new opacity.
    float changeOpacity(float delta);
    void fade(float delta, AnimationState whenDone);

    std::vector<Listener*> listeners;
    std::unordered_map<AnimationState, std::function<void()>> animations;
    juce::Slider slider{"Plus-Minus Percentage Range Slider"};
    juce::Image picture;
    OutlineComponent outline;
    AnimationState animationState = AnimationState::idle;
    float visibilityHoldTime, fadeInTime, fadeOutTime;
    int holdCounter = 0;
    bool dragging = false;
    float opacity = 0.0f;
    int opacityStep = 0;
};

} // namespace quolt::vellUI
