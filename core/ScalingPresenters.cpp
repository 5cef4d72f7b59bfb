/*
 * Keeps the editor's uniform UI scale consistent among the stored preference, the screen, the
 * window and the scaled content. UiScaleSynchronizer turns the preferred scale into the effective
 * one. ConstrainedResizeComponentPresenter sizes the window from the effective scale and writes a
 * user resize back as the preferred scale. ScalePresenter passes the effective scale on to a
 * component. The presenters hold no shared state of their own; they meet only through the two
 * IFloatValue objects they listen to and set, and each removes itself as a listener in its
 * destructor.
 */
#include "core/ScalingPresenters.h"

#include "core/Constants.h"
#include "core/PersistentPropertySet.h"

#include <algorithm>
#include <cmath>

namespace quolt::mirova::core {

namespace {

// The preference file may hold any number; the window keeps to the scales it can show.
float usableScale(float preferred)
{
    // std::clamp on NaN returns NaN, since every comparison with it is false, so the not-a-number
    // case must be caught before clamping.
    if (std::isnan(preferred)) {
        return PersistentPropertySet::defaultScaleFactor;
    }
    return std::clamp(preferred, Constants::minimumUiScale, Constants::maximumUiScale);
}

// Keeps the last factor below scale; for a list in ascending order that is the largest one below
// it. When no factor is smaller, the first entry comes back.
float nextSmallerScale(float scale)
{
    float smaller = Constants::discreteUiScaleFactors.front();
    for (const float candidate : Constants::discreteUiScaleFactors) {
        if (candidate < scale) {
            smaller = candidate;
        }
    }
    return smaller;
}

} // namespace

int scaledDimension(int designDimension, float scale)
{
    // Multiplies in double and rounds with lround: 3 at 0.5 gives 1.5, rounded to 2, and 800 at
    // 1.25 gives 1000.
    return static_cast<int>(std::lround(static_cast<double>(designDimension) * static_cast<double>(scale)));
}

ScalePresenter::ScalePresenter(IScaleComponent& component_, IFloatValue& scale_) : component(component_), scale(scale_)
{
    scale.addListener(this);
    // Pushes the current scale once at construction, so the component does not wait for the first
    // change.
    component.setScale(scale.get());
}

ScalePresenter::~ScalePresenter() { scale.removeListener(this); }

void ScalePresenter::valueChanged(float value) { component.setScale(value); }

ConstrainedResizeComponentPresenter::ConstrainedResizeComponentPresenter(IConstrainedResizeComponent& component_,
                                                                         IFloatValue& preferredScale_,
                                                                         IFloatValue& effectiveScale_, Size design_)
    : component(component_), preferredScale(preferredScale_), effectiveScale(effectiveScale_), design(design_)
{
    effectiveScale.addListener(this);
    component.addListener(this);
}

ConstrainedResizeComponentPresenter::~ConstrainedResizeComponentPresenter()
{
    component.removeListener(this);
    effectiveScale.removeListener(this);
}

void ConstrainedResizeComponentPresenter::valueChanged(float effective)
{
    using Constants::maximumUiScale;
    using Constants::minimumUiScale;
    // The aspect ratio and limits are recomputed from the fixed design size on every change. The
    // limits are the design size at the minimum and maximum UI scale, the same range resized()
    // clamps to.
    component.setAspectRatio(static_cast<float>(design.width) / static_cast<float>(design.height));
    component.setSizeLimits(
        {scaledDimension(design.width, minimumUiScale), scaledDimension(design.height, minimumUiScale)},
        {scaledDimension(design.width, maximumUiScale), scaledDimension(design.height, maximumUiScale)});
    component.setSize({scaledDimension(design.width, effective), scaledDimension(design.height, effective)});
}

void ConstrainedResizeComponentPresenter::resized(Size size)
{
    // Only the width is read: a width of 1000 on an 800-wide design gives 1.25. Writing the
    // preferred value lets a listener such as UiScaleSynchronizer recompute the effective scale,
    // which then arrives here through valueChanged.
    const float scale = static_cast<float>(size.width) / static_cast<float>(design.width);
    preferredScale.set(std::clamp(scale, Constants::minimumUiScale, Constants::maximumUiScale));
}

UiScaleSynchronizer::UiScaleSynchronizer(IScreenSizeChangeNotifier& screen_, IFloatValue& preferredScale_,
                                         IFloatValue& effectiveScale_, Size design_)
    : screen(screen_), preferredScale(preferredScale_), effectiveScale(effectiveScale_), design(design_)
{
    preferredScale.addListener(this);
    screen.addListener(this);
    // Sets the effective scale at once rather than waiting for a preference or screen change.
    update();
}

UiScaleSynchronizer::~UiScaleSynchronizer()
{
    screen.removeListener(this);
    preferredScale.removeListener(this);
}

void UiScaleSynchronizer::valueChanged(float) { update(); }

void UiScaleSynchronizer::screenSizeChanged(Size) { update(); }

void UiScaleSynchronizer::update()
{
    const float preferred = usableScale(preferredScale.get());
    const Size screenSize = screen.getCurrentScreenSize();
    // The comparison is strict: an 800-wide design at 1.5 is 1200 wide and does not fit a
    // 1200-wide screen, so the effective scale steps down one discrete factor while the preference
    // itself is left as it was.
    const bool fits = scaledDimension(design.width, preferred) < screenSize.width
        && scaledDimension(design.height, preferred) < screenSize.height;
    effectiveScale.set(fits ? preferred : nextSmallerScale(preferred));
}

} // namespace quolt::mirova::core
