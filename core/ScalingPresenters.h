#pragma once

#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"

// The editor is drawn on a fixed design canvas and shown at a uniform scale. The preferred scale is
// the user's (written when the window is resized); the effective scale is the one shown, a step
// smaller while the preferred one does not fit the screen. Message thread only.

namespace quolt::mirova::core {

// A design dimension at a scale, rounded half away from zero.
int scaledDimension(int designDimension, float scale);

// Follows the effective scale with the content or the grip.
class ScalePresenter final : public IPresenter, public IFloatValue::Listener {
public:
    ScalePresenter(IScaleComponent& component, IFloatValue& scale);
    ~ScalePresenter() override;

    void valueChanged(float value) override;

private:
    IScaleComponent& component;
    IFloatValue& scale;
};

// Sizes the window for the effective scale, and turns the window's width after a resize into the
// preferred scale.
class ConstrainedResizeComponentPresenter final : public IPresenter,
                                                  public IFloatValue::Listener,
                                                  public IConstrainedResizeComponent::Listener {
public:
    ConstrainedResizeComponentPresenter(IConstrainedResizeComponent& component, IFloatValue& preferredScale,
                                        IFloatValue& effectiveScale, Size design);
    ~ConstrainedResizeComponentPresenter() override;

    void valueChanged(float effective) override;
    void resized(Size size) override;

private:
    IConstrainedResizeComponent& component;
    IFloatValue& preferredScale;
    IFloatValue& effectiveScale;
    Size design;
};

// Derives the effective scale from the preferred one: the preferred scale when the window fits
// strictly inside the screen's user area (a preference outside 0.5 to 2 counts as the nearest of
// them, one that is not a number as 1), else the next smaller discrete scale (0.5 at the least).
// The window's resize writes that back as the preferred scale, so the chain steps down until the
// window fits.
class UiScaleSynchronizer final : public ISynchronizer,
                                  public IFloatValue::Listener,
                                  public IScreenSizeChangeNotifier::Listener {
public:
    UiScaleSynchronizer(IScreenSizeChangeNotifier& screen, IFloatValue& preferredScale, IFloatValue& effectiveScale,
                        Size design);
    ~UiScaleSynchronizer() override;

    void valueChanged(float preferred) override;
    void screenSizeChanged(Size screenSize) override;

private:
    void update();

    IScreenSizeChangeNotifier& screen;
    IFloatValue& preferredScale;
    IFloatValue& effectiveScale;
    Size design;
};

} // namespace quolt::mirova::core
