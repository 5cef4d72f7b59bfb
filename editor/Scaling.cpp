#include "editor/Scaling.h"

#include <cmath>
#include <limits>

namespace quolt::mirova {

ScreenSizeChangeNotifier::ScreenSizeChangeNotifier(juce::Component& observed_) : observed(observed_)
{
    userArea = findUserArea();
    startTimer(periodMs);
}

ScreenSizeChangeNotifier::~ScreenSizeChangeNotifier() { stopTimer(); }

juce::Rectangle<int> ScreenSizeChangeNotifier::findUserArea() const
{
    const auto bounds = observed.getScreenBounds();
    const juce::Displays::Display* best = nullptr;
    long long bestArea = -1;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays) {
        const auto overlap = display.totalArea.getIntersection(bounds);
        const long long area = static_cast<long long>(overlap.getWidth()) * overlap.getHeight();
        if (area >= bestArea) {
            bestArea = area;
            best = &display;
        }
    }
    return best != nullptr ? best->userArea : userArea;
}

core::Size ScreenSizeChangeNotifier::getCurrentScreenSize()
{
    if (userArea.isEmpty()) {
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    }
    return {userArea.getWidth(), userArea.getHeight()};
}

void ScreenSizeChangeNotifier::check()
{
    const auto found = findUserArea();
    if (found.getWidth() == userArea.getWidth() && found.getHeight() == userArea.getHeight()) {
        return;
    }
    userArea = found;
    const auto size = getCurrentScreenSize();
    listeners.call([size](Listener& l) { l.screenSizeChanged(size); });
}

namespace {

std::unique_ptr<juce::Drawable> makeGrip()
{
    auto drawing = std::make_unique<juce::DrawablePath>();
    juce::Path dots;
    for (const auto& [x, y] : {std::pair{1.0f, 7.0f}, {4.0f, 7.0f}, {7.0f, 7.0f}, {4.0f, 4.0f}, {7.0f, 4.0f},
                              {7.0f, 1.0f}}) {
        dots.addEllipse(x - 1.0f, y - 1.0f, 2.0f, 2.0f);
    }
    drawing->setPath(dots);
    drawing->setFill(juce::Colour(0xff808080));
    drawing->setBufferedToImage(true);
    return drawing;
}

} // namespace

ScaledResizableCorner::ScaledResizableCorner(juce::Component& resized_, juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent(&resized_, constrainer), grip(makeGrip())
{
    grip->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*grip);
}

void ScaledResizableCorner::setScale(float newScale)
{
    scale = newScale;
    resized();
}

void ScaledResizableCorner::resized()
{
    const int side = static_cast<int>(std::lround(scale * 10.0f));
    const auto parent = getParentComponent() != nullptr
                            ? getParentComponent()->getLocalBounds()
                            : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Rectangle<int> wanted(parent.getWidth() - side, parent.getHeight() - side, side, side);
    if (getBounds() != wanted) {
        setBounds(wanted); // calls resized() again, which then lays out the grip
        return;
    }
    const float inset = static_cast<float>(getWidth()) / 10.0f;
    const auto box = getLocalBounds().toFloat().reduced(inset);
    grip->setTransformToFit(box.withSize(std::max(0.0f, box.getWidth()), std::max(0.0f, box.getHeight())),
                            juce::RectanglePlacement::centred);
}

} // namespace quolt::mirova
