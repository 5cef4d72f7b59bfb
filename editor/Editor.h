#pragma once

#include "core/IFactory.h"
#include "core/IWidgets.h"
#include "core/ListenerList.h"
#include "editor/MainComponent.h"
#include "editor/Scaling.h"
#include "services/host/IProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace quolt::mirova {

// The plug-in window: the main component drawn on the design canvas and shown at the preferred scale
// (0.5 to 2, kept in the preferences), stepped down while it does not fit the screen; resizable by
// the corner grip and by the host within the canvas's aspect ratio. Message thread.
class Editor final : public juce::AudioProcessorEditor, public core::IConstrainedResizeComponent {
public:
    // factory: the processor's own, which outlives the editor; its relay serves this editor.
    Editor(juce::AudioProcessor& audioProcessor, IProcessor& processor, const core::IFactory& factory);
    ~Editor() override;

    void setAspectRatio(float ratio) override;
    void setSizeLimits(core::Size minimum, core::Size maximum) override;
    void setSize(core::Size size) override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    void resized() override;

    MainComponent& getMainComponent() { return *mainComponent; }
    ScaledResizableCorner& getCorner() { return *corner; }
    core::IFloatValue& getEffectiveScale() { return *effectiveScale; }

private:
    const core::IFactory& factory;
    core::IFloatValue& preferredScale;
    std::unique_ptr<core::IFloatValue> effectiveScale;
    std::unique_ptr<vellUI::core::IComponentReader> reader;
    std::unique_ptr<MainComponent> mainComponent;
    std::vector<std::unique_ptr<core::IPresenter>> presenters;
    std::vector<std::unique_ptr<core::ISynchronizer>> synchronizers;
    core::ListenerList<Listener> listeners;
    std::unique_ptr<ScreenSizeChangeNotifier> screen;
    // Owned by the JUCE editor base as its resizable corner.
    ScaledResizableCorner* corner = nullptr;
};

} // namespace quolt::mirova
