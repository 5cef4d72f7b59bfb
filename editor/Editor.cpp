#include "editor/Editor.h"

#include "core/MessageThreadRelay.h"
#include "vellUI/ComponentFactory.h"
#include "vellUI/Media.h"

#include <algorithm>

namespace quolt::mirova {

namespace {

// The relay serves the thread the editor is made on, which JUCE makes the message thread.
const core::IFactory& boundToCallingThread(const core::IFactory& factory)
{
    factory.getMessageThreadRelay().bindToCallingThread();
    return factory;
}

} // namespace

// Declared by the plug-in layer (plugin/EditorEntry.h), which this layer does not include.
juce::AudioProcessorEditor* makeEditor(juce::AudioProcessor& audioProcessor, IProcessor& processor,
                                       const core::IFactory& factory)
{
    return new Editor(audioProcessor, processor, factory);
}

Editor::Editor(juce::AudioProcessor& audioProcessor, IProcessor& processor, const core::IFactory& factory_)
    : juce::AudioProcessorEditor(audioProcessor),
      factory(boundToCallingThread(factory_)),
      preferredScale(processor.getPersistentPropertySet().getScaleFactorValue()),
      effectiveScale(factory.createFloatValue(preferredScale.get())),
      reader(vellUI::ComponentFactory::createComponentReader(std::string(vellUI::media::design("main")))),
      mainComponent(std::make_unique<MainComponent>(processor, *reader, factory))
{
    screen = std::make_unique<ScreenSizeChangeNotifier>(*this);

    // The grip takes the place of JUCE's own corner resizer, so the host sees a resizable editor.
    auto grip = std::make_unique<ScaledResizableCorner>(*this, getConstrainer());
    corner = grip.get();
    resizableCorner = std::move(grip);
    addAndMakeVisible(*corner);
    corner->setAlwaysOnTop(true);
    setResizable(true, true);

    addAndMakeVisible(*mainComponent);

    const auto& canvas = reader->getCanvasPropertySet().size;
    const core::Size design{canvas.width, canvas.height};
    presenters.push_back(
        factory.createConstrainedResizeComponentPresenter(*this, preferredScale, *effectiveScale, design));
    presenters.push_back(factory.createScalePresenter(*mainComponent, *effectiveScale));
    presenters.push_back(factory.createScalePresenter(*corner, *effectiveScale));
    synchronizers.push_back(factory.createUiScaleSynchronizer(*screen, preferredScale, *effectiveScale, design));
}

Editor::~Editor()
{
    // The synchronizer listens to the screen watcher, so it goes first.
    while (!synchronizers.empty()) {
        synchronizers.pop_back();
    }
    while (!presenters.empty()) {
        presenters.pop_back();
    }
    screen.reset();
    mainComponent.reset();
}

void Editor::setAspectRatio(float ratio) { getConstrainer()->setFixedAspectRatio(std::max(ratio, 0.0f)); }

void Editor::setSizeLimits(core::Size minimum, core::Size maximum)
{
    const int minWidth = std::max(minimum.width, 0);
    const int minHeight = std::max(minimum.height, 0);
    getConstrainer()->setSizeLimits(minWidth, minHeight, std::max(maximum.width, minWidth),
                                    std::max(maximum.height, minHeight));
}

void Editor::setSize(core::Size size) { setBounds(0, 0, size.width, size.height); }

void Editor::resized()
{
    const core::Size size{getWidth(), getHeight()};
    listeners.call([size](Listener& l) { l.resized(size); });
    if (corner != nullptr) {
        corner->resized();
    }
    // The scale rules may have given the editor another size than its parent just set. A parent that
    // ignores its child's changes while it lays the child out (a plug-in wrapper answering its host)
    // hears of the new size once that is done, so the host's window follows.
    if (getWidth() != size.width || getHeight() != size.height) {
        juce::MessageManager::callAsync([self = juce::Component::SafePointer<Editor>(this)] {
            if (self != nullptr && self->getParentComponent() != nullptr) {
                self->getParentComponent()->childBoundsChanged(self.getComponent());
            }
        });
    }
}

} // namespace quolt::mirova
