/*
 * Shows a head picture with an outline whose size follows a percentage held by an invisible rotary
 * slider; the slider covers the whole component and takes the drags. A drag or a setValue call
 * changes the slider, and the change then resizes the outline through resized and is passed to the
 * listeners. A 33 ms timer runs one lambda per animation state from the map built in the
 * constructor: the outline fades in, holds, fades out, and then the timer stops. Opacity is kept
 * in 1/255 steps, so the outline repaints only when a visible step changes.
 */
#include "vellUI/QH40Component.h"

#include "vellUI/Artwork.h"
#include "vellUI/Colors.h"

#include <algorithm>
#include <cmath>

namespace quolt::vellUI {

namespace {
// One tick of about 33 ms gives roughly 30 ticks a second, which is the rate the hold count in the
// hold state assumes.
constexpr int tickMs = 33;
} // namespace

QH40Component::OutlineComponent::OutlineComponent()
    : drawing(artwork::drawing("qh40_outline.svg"))
{
    // The outline never takes clicks, so drags fall through to the slider underneath; it starts
    // fully transparent until a value change fades it in.
    setInterceptsMouseClicks(false, false);
    setAlpha(0.0f);
}

void QH40Component::OutlineComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (drawing != nullptr) {
        drawing->drawWithin(g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
        return;
    }
    // Without the drawing: a head-shaped outline of our own over the same box.
    juce::Path head;
    // The skull is an ellipse inset by 12% of the width and 5% of the height, then trimmed by a
    // quarter of the height at the bottom to leave room for the neck below.
    head.addEllipse(bounds.reduced(bounds.getWidth() * 0.12f, bounds.getHeight() * 0.05f).withTrimmedBottom(bounds.getHeight() * 0.25f));
    head.addRoundedRectangle(bounds.getCentreX() - bounds.getWidth() * 0.18f, bounds.getHeight() * 0.68f,
        bounds.getWidth() * 0.36f, bounds.getHeight() * 0.3f, 6.0f);
    g.setColour(Colors::lightBlue);
    g.strokePath(head, juce::PathStrokeType(1.5f));
}

QH40Component::QH40Component(const core::QH40ParameterSet& record)
    : picture(artwork::picture("qh40_head.png"))
    , visibilityHoldTime(record.visibilityHoldTime)
    , fadeInTime(record.fadeInTime)
    , fadeOutTime(record.fadeOutTime)
{
    // Idle stops the timer in case a tick still arrives after the fade-out has ended.
    animations[AnimationState::idle] = [this] { stopTimer(); };
    // Once full opacity is reached, this moves to fadeIn rather than hold. The next tick finds
    // opacity already at 1 and moves on to hold, and hold waits as long as the drag lasts.
    animations[AnimationState::fadeInWhileDragging] = [this] {
        fade(tickMs / (fadeInTime * 1000.0f), AnimationState::fadeIn);
    };
    // Each tick adds tickMs over the fade time in ms; fadeInTime 0.5 gives 33/500 = 0.066 per
    // tick, so full opacity comes after 16 ticks.
    animations[AnimationState::fadeIn] = [this] { fade(tickMs / (fadeInTime * 1000.0f), AnimationState::hold); };
    // The timer keeps running through the hold. While a drag lasts, the count does not advance at
    // all.
    animations[AnimationState::hold] = [this] {
        if (dragging)
            return;
        // The hold lasts visibilityHoldTime × 30 ticks; 2.0 gives 60 ticks of 33 ms, about 2 s.
        if (holdCounter < static_cast<int>(visibilityHoldTime * 30.0f)) {
            ++holdCounter;
            return;
        }
        holdCounter = 0;
        outline.repaint();
        animationState = AnimationState::fadeOut;
    };
    animations[AnimationState::fadeOut] = [this] {
        // The fade-out uses a negative step and ends in idle with the timer stopped once opacity
        // reaches 0.
        if (changeOpacity(-tickMs / (fadeOutTime * 1000.0f)) <= 0.0f) {
            animationState = AnimationState::idle;
            stopTimer();
        }
    };

    // The range is centred on 100 percent; percentageRange 40 gives 80 to 120 in whole steps.
    const double half = record.percentageRange / 2.0;
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange(100.0 - half, 100.0 + half, 1.0);
    slider.setValue(100.0, juce::dontSendNotification);
    // The slider is invisible but still receives the mouse, which makes the whole component a drag
    // surface.
    slider.setAlpha(0.0f);
    slider.addListener(this);
    addAndMakeVisible(slider);
    // The outline is added after the slider, so it is drawn on top of it.
    addAndMakeVisible(outline);
}

QH40Component::~QH40Component()
{
    slider.removeListener(this);
}

void QH40Component::addListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void QH40Component::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void QH40Component::setValue(int value)
{
    // The comparison uses the rounded slider value, so a value already shown starts no animation
    // and sends no notification.
    if (static_cast<int>(std::lround(slider.getValue())) == value)
        return;
    slider.setValue(value, juce::sendNotificationAsync);
    // The outline is shown at full opacity at once, with no fade-in; opacityStep is set to match,
    // so the next changeOpacity does not trigger a needless repaint.
    opacity = 1.0f;
    opacityStep = 255;
    outline.setAlpha(1.0f);
    outline.repaint();
    holdCounter = 0;
    // The first tick in fadeIn finds opacity already at 1 and moves straight to hold.
    animationState = AnimationState::fadeIn;
    startTimer(tickMs);
}

int QH40Component::getValue() const
{
    return static_cast<int>(std::lround(slider.getValue()));
}

float QH40Component::changeOpacity(float delta)
{
    // The opacity is clamped to 0..1 and then snapped to the nearest 1/255 step; 0.5 + 0.066 =
    // 0.566 becomes step 144, which is 0.5647.
    opacity = juce::jlimit(0.0f, 1.0f, opacity + delta);
    const int step = static_cast<int>(std::nearbyint(opacity * 255.0f));
    opacity = static_cast<float>(step) / 255.0f;
    // Repainting happens only when the step changes, so ticks that change nothing visible cost no
    // repaint.
    if (step != opacityStep) {
        opacityStep = step;
        outline.setAlpha(opacity);
        outline.repaint();
    }
    return opacity;
}

void QH40Component::fade(float delta, AnimationState whenDone)
{
    // The state advances only on reaching full opacity; partial steps stay in the current state.
    if (changeOpacity(delta) >= 1.0f)
        animationState = whenDone;
}

void QH40Component::timerCallback()
{
    animations[animationState]();
}

void QH40Component::sliderDragStarted(juce::Slider*)
{
    dragging = true;
    animationState = AnimationState::fadeInWhileDragging;
    startTimer(tickMs);
}

void QH40Component::sliderDragEnded(juce::Slider*)
{
    dragging = false;
    // If the drag ends before the fade-in has finished, the fade-in goes on without the drag hold.
    // Otherwise the hold count starts from the point where the drag ended.
    animationState = animationState == AnimationState::fadeInWhileDragging ? AnimationState::fadeIn : AnimationState::hold;
}

void QH40Component::sliderValueChanged(juce::Slider*)
{
    // Every value change restarts the hold, so the outline stays visible for the full hold time
    // after the last change.
    holdCounter = 0;
    // resized() recomputes the outline bounds from the new slider value.
    resized();
    const int value = getValue();
    // The loop iterates over a copy, so a listener that adds or removes listeners inside
    // valueChanged cannot disturb the loop.
    const auto current = listeners;
    for (auto* listener : current)
        listener->valueChanged(value);
}

void QH40Component::paint(juce::Graphics& g)
{
    if (!picture.isValid())
        return;
    const auto maximum = static_cast<float>(slider.getMaximum());
    // The picture is drawn at 100/maximum of the component size, so it matches the outline at 100
    // percent; with maximum 120 it fills 83% of the component.
    const auto w = static_cast<float>(getWidth()) * 100.0f / maximum;
    const auto h = static_cast<float>(getHeight()) * 100.0f / maximum;
    g.drawImage(picture, getLocalBounds().toFloat().withSizeKeepingCentre(w, h), juce::RectanglePlacement::stretchToFit);
}

void QH40Component::resized()
{
    slider.setBounds(getLocalBounds());
    const auto maximum = slider.getMaximum();
    const auto value = slider.getValue();
    // The outline scales with value/maximum; with a width of 240, maximum 120 and value 100, it is
    // 200 wide, the same as the picture.
    const int w = juce::roundToInt(getWidth() * value / maximum);
    const int h = juce::roundToInt(getHeight() * value / maximum);
    outline.setBounds(juce::Rectangle<int>(w, h).withCentre({getWidth() / 2, getHeight() / 2}));
}

} // namespace quolt::vellUI
