#pragma once

#include "core/IFactory.h"
#include "core/IWidgets.h"
#include "editor/AlternatingPinger.h"
#include "editor/MainView.h"
#include "editor/Overlays.h"
#include "services/host/IProcessor.h"
#include "services/FileOpener.h"
#include "services/NewestVersionRetriever.h"
#include "vellUI/Looks.h"
#include "vellUI/core/ComponentManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace quolt::mirova {

// The loudspeaker selector (or the room picture) of the main view: every record of one prefix,
// shown whatever the record says, at the canvas size.
class SpeakerViewComponent final : public juce::Component {
public:
    SpeakerViewComponent(core::Size size, const std::vector<vellUI::core::ComponentPropertySet>& records);
    // The first widget of that record name, or null.
    juce::Component* find(const juce::String& name) const;

private:
    std::vector<std::unique_ptr<juce::Component>> widgets;
};

// Root of the editor's content: the main design's widgets bound to the processor's parameters,
// values and levels. Message thread; lives as long as the editor window.
class MainComponent final : public juce::Component, public core::IScaleComponent {
public:
    // Throws std::bad_cast when a widget the code needs is missing from the design or of another type.
    // The factory is the processor's, whose relay the component pings; it outlives the component.
    MainComponent(IProcessor& processor, const vellUI::core::IComponentReader& reader, const core::IFactory& factory);
    ~MainComponent() override;

    void setScale(float scale) override;
    void paint(juce::Graphics& g) override;

    // The widget of that record name in the main view or the main speaker view.
    juce::Component& find(const juce::String& name) const;
    AlternatingPinger& getPinger() { return pinger; }

private:
    // A tooltip window that shows nothing while the tooltips preference is off.
    class TooltipWindow final : public juce::TooltipWindow {
    public:
        TooltipWindow(juce::Component& parent, core::IBoolValue& enabled_)
            : juce::TooltipWindow(&parent), enabled(enabled_)
        {
            setLookAndFeel(&look);
        }
        ~TooltipWindow() override { setLookAndFeel(nullptr); }
        juce::String getTipFor(juce::Component& c) override
        {
            return enabled.get() ? juce::TooltipWindow::getTipFor(c) : juce::String();
        }

    private:
        core::IBoolValue& enabled;
        vellUI::TooltipLookAndFeel look;
    };

    template <typename Widget>
    Widget& findAs(const juce::String& name) const;
    using Levels = std::vector<engine::Level> (engine::IAnalyzer::*)() const;
    // Element index of the analyzer's levels; -96 dB while there is no such element or no engine.
    std::function<engine::Level()> levelSource(Levels levels, std::size_t index) const;
    core::ChannelStateValues makeChannelStateValues();
    core::IChoiceValue<unsigned long>& makeSetupValue();
    void buildChannelStrips();
    void buildHeadTracking();
    void buildOutputSection();
    // The cog, the brand logo and the configuration flag open their overlays, each built on first use.
    void wireOverlays();
    void showOverlay(std::unique_ptr<OverlayComponent> overlay);
    void buildSpeakerSelector(const std::vector<vellUI::core::ComponentPropertySet>& mainRecords,
                              const std::vector<vellUI::core::ComponentPropertySet>& roomRecords, core::Size canvas);

    IProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const core::IFactory& factory;
    juce::Colour background;
    MainView mainView;
    std::unique_ptr<SpeakerViewComponent> mainSpeakerView;
    std::unique_ptr<SpeakerViewComponent> roomSpeakerView;
    std::unique_ptr<core::IBoolValue> versionVisible;
    std::unique_ptr<core::IBoolValue> settingsOpen;
    std::unique_ptr<core::IBoolValue> infoOpen;
    AlternatingPinger pinger;
    std::unique_ptr<TooltipWindow> tooltipWindow;
    // The newer-version check of this opening and the page its button leads to; they outlive the
    // presenters below.
    std::unique_ptr<NewestVersionRetriever> newestVersionRetriever;
    std::unique_ptr<WebPage> downloadPage;

    // Torn down from the bottom up: presenters and synchronizers first, then the values and
    // attachments they use, the adapters and the widgets.
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<std::unique_ptr<juce::Component>> channelStrips;
    std::vector<std::unique_ptr<core::IChoiceValue<engine::ChannelState>>> channelStateValues;
    std::vector<std::unique_ptr<core::IChoiceValue<unsigned long>>> choiceValues;
    std::vector<std::unique_ptr<core::IBoolValue>> boolValues;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;
    std::vector<std::unique_ptr<core::ISynchronizer>> synchronizers;
    std::vector<std::unique_ptr<core::IPresenter>> presenters;
    std::vector<std::unique_ptr<OverlayComponent>> overlays;
};

} // namespace quolt::mirova
