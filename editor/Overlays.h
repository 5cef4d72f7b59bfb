#pragma once

#include "core/IFactory.h"
#include "core/IWidgets.h"
#include "services/TrackerInputs.h"
#include "services/host/IProcessor.h"
#include "vellUI/core/ComponentManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quolt::mirova {

// A panel of the full canvas over the main view, built from its own design document: every record
// shown, the canvas colour (translucent) painted under them. Message thread only.
class OverlayComponent : public juce::Component {
public:
    void paint(juce::Graphics& g) override;

    // Creates the design's widgets. Throws the design-file exception when the document cannot be read.
    void build(const vellUI::core::IComponentReader& reader);
    // The first direct child of that record name; throws std::bad_cast when it is missing or of another type.
    template <typename Widget>
    Widget& find(const juce::String& name) const
    {
        for (auto* child : getChildren()) {
            if (child->getComponentID() == name) {
                if (auto* widget = dynamic_cast<Widget*>(child)) {
                    return *widget;
                }
                break;
            }
        }
        throw std::bad_cast();
    }

    // Presenters go before the widgets they wrap.
    ~OverlayComponent() override;

    void addPresenter(std::unique_ptr<core::IPresenter> presenter) { presenters.push_back(std::move(presenter)); }
    void addSynchronizer(std::unique_ptr<core::ISynchronizer> synchronizer)
    {
        synchronizers.push_back(std::move(synchronizer));
    }

protected:
    OverlayComponent() = default;

private:
    juce::Colour background = juce::Colours::transparentBlack;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<std::unique_ptr<core::ISynchronizer>> synchronizers;
    std::vector<std::unique_ptr<core::IPresenter>> presenters;
};

// The ITD tools, the head calculator, the head tracker's options and the preferences, bound to the
// preference set. Shown while settingsOpen is true; its cross clears the flag. The presenters are
// made by the factory whose relay the editor pings, and the factory must outlive the overlay, as
// must the tracker inputs and the pinger that refreshes the tracker's status.
class SettingsOverlayComponent final : public OverlayComponent {
public:
    SettingsOverlayComponent(ISettingsPropertiesHolder& holder, core::IBoolValue& settingsOpen,
                             const core::IFactory& factory, TrackerInputs& trackerInputs, core::IPinger& pinger);

private:
    void bindTracker(core::IBoolValue& settingsOpen, const core::IFactory& factory, core::TrackerSettingsValue& settings,
                     TrackerInputs& inputs, core::IPinger& pinger);

    std::unique_ptr<core::IPath> path;
    std::unique_ptr<core::IFileOpener> opener;
};

// The algorithm brand's panel; nothing but the widgets of its design.
class ZirkaOverlayComponent final : public OverlayComponent {
};

// The error notice shown while no engine could be built.
class WarningOverlayComponent final : public OverlayComponent {
};

} // namespace quolt::mirova
