#include "core/MeterPresenter.h"
#include "core/ViewPresenters.h"
#include "core/Values.h"
#include "core/tests/FakeWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using namespace quolt::mirova::core::test;

TEST(MeterPresenter, MapsDecibelsToThePositionScale)
{
    struct Case {
        float db;
        float position;
    };
    for (const Case& c : {Case{-150.0f, 0.0f}, Case{-96.0f, 0.0f}, Case{-72.0f, 0.1f}, Case{-48.0f, 0.2f},
                          Case{-24.0f, 0.4f}, Case{-18.0f, 0.5f}, Case{-12.0f, 0.6f}, Case{-6.0f, 0.8f},
                          Case{-3.0f, 0.9f}, Case{0.0f, 1.0f}, Case{6.0f, 1.0f}, Case{NAN, 0.0f}}) {
        EXPECT_NEAR(meterPosition(c.db), c.position, 1e-6f) << c.db << " dB";
    }
}

TEST(MeterPresenter, BarMovesHalfwayIndicatorFallsSlowlyAndTurnsRedAbove0Db)
{
    struct Tick {
        engine::Level level; // rms for the bar, peak for the indicator
        float bar;
        float indicator;
        bool red;
    };
    struct Case {
        float startBar;
        float startIndicator;
        std::vector<Tick> ticks; // the first at construction
    };
    const Case cases[] = {
        // From -6 dB to silence.
        {0.8f, 0.8f, {{{-96, -96}, 0.4f, 0.79f, false}, {{-96, -96}, 0.2f, 0.78f, false},
                      {{-96, -96}, 0.1f, 0.77f, false}, {{-150, -150}, 0.05f, 0.76f, false}}},
        // Rising: the bar halves the distance, the indicator jumps to the peak.
        {0.0f, 0.0f, {{{-6, -6}, 0.4f, 0.8f, false}, {{-6, -6}, 0.6f, 0.8f, false}, {{-6, 0.1f}, 0.7f, 1.0f, true},
                      {{0, 0}, 0.85f, 1.0f, false}, {{-96, -96}, 0.425f, 0.99f, false}}},
        // The indicator rests at the bottom.
        {0.0f, 0.005f, {{{-96, -96}, 0.0f, 0.0f, false}}},
    };
    for (const Case& c : cases) {
        auto [meter, view] = makeFake<FakeMeter>();
        view->bar = c.startBar;
        view->indicator = c.startIndicator;
        FakePinger pinger;
        std::size_t tick = 0;
        MeterPresenter presenter(std::move(meter), pinger, [&] { return c.ticks[tick].level; });
        for (; tick < c.ticks.size(); ++tick) {
            if (tick > 0) {
                pinger.ping();
            }
            const std::string where = "case " + std::to_string(&c - cases) + " tick " + std::to_string(tick);
            EXPECT_NEAR(view->bar, c.ticks[tick].bar, 1e-5f) << where;
            EXPECT_NEAR(view->indicator, c.ticks[tick].indicator, 1e-5f) << where;
            EXPECT_EQ(view->warning, c.ticks[tick].red) << where;
        }
    }
}

TEST(ButtonStateSynchronizer, ButtonsOfOneControlHoverAndPressTogether)
{
    std::vector<std::unique_ptr<IButton>> buttons;
    std::vector<FakeButton*> views;
    for (int i = 0; i < 3; ++i) {
        auto [button, view] = makeFake<FakeButton>();
        buttons.push_back(std::move(button));
        views.push_back(view);
    }
    ButtonStateSynchronizer synchronizer(std::move(buttons));

    views[1]->change(ButtonState::Over);
    views[1]->change(ButtonState::Down);
    for (auto* view : views) {
        EXPECT_EQ(view->state, ButtonState::Down);
    }
    // Each write reports back at once; the synchronizer hears it and writes nothing more.
    EXPECT_EQ(views[0]->stateWrites, 2);
    EXPECT_EQ(views[1]->stateWrites, 0);
    EXPECT_EQ(views[2]->stateWrites, 2);
}

TEST(ViewPresenters, VisibilityAndEnablementFollowTheirValues)
{
    BoolValue flag(false);
    auto [low, lowView] = makeFake<FakeSlider>();
    auto [high, highView] = makeFake<FakeSlider>();
    auto [shown, shownView] = makeFake<FakeShowable>();
    auto [enabled, enabledView] = makeFake<FakeEnableable>();
    auto [mainView, mainViewView] = makeFake<FakeShowable>();
    auto [roomView, roomViewView] = makeFake<FakeShowable>();
    auto [warning, warningView] = makeFake<FakeShowable>();
    HpcFilterEnablementPresenter shelves(std::move(low), std::move(high), flag);
    ComponentVisibilityPresenter visibility(std::move(shown), flag);
    ComponentEnablementPresenter enablement(std::move(enabled), flag);
    RoomViewVisibilityPresenter room(std::move(mainView), std::move(roomView), flag);
    WarningOverlayVisibilityPresenter overlay(std::move(warning), flag);

    for (bool value : {false, true, false}) {
        flag.set(value);
        EXPECT_EQ(lowView->enabled, value);
        EXPECT_EQ(highView->enabled, value);
        EXPECT_EQ(shownView->visible, value);
        EXPECT_EQ(enabledView->enabled, value);
        EXPECT_EQ(roomViewView->visible, value);
        EXPECT_EQ(mainViewView->visible, !value);
        EXPECT_EQ(warningView->visible, !value); // the flag read as "configuration valid"
    }
}

TEST(ViewPresenters, MainViewTakesInputOnlyWithoutOverlaysAndWithAValidConfiguration)
{
    BoolValue settingsOpen(false);
    BoolValue infoOpen(false);
    AtomicBoolValue configurationValid(false);
    auto [view, viewView] = makeFake<FakeEnableable>();
    MainViewPresenter presenter(std::move(view), settingsOpen, infoOpen, configurationValid);
    EXPECT_EQ(viewView->enabled, false);

    struct Case {
        bool settings, info, valid, enabled;
    };
    for (const Case& c : {Case{false, false, true, true}, Case{true, false, true, false},
                          Case{false, true, true, false}, Case{false, false, false, false}}) {
        settingsOpen.set(c.settings);
        infoOpen.set(c.info);
        configurationValid.set(c.valid);
        EXPECT_EQ(viewView->enabled, c.enabled) << c.settings << c.info << c.valid;
    }
}

TEST(ViewPresenters, ButtonsTogglesAndClicksWriteTheirValues)
{
    BoolValue lfeBoost(true);
    BoolValue roomShown(false);
    BoolValue settingsOpen(false);
    BoolValue versionShown(false);
    auto [lfeToggle, lfeView] = makeFake<FakeToggleButton>();
    auto [roomToggle, roomView] = makeFake<FakeToggleButton>();
    auto [cog, cogView] = makeFake<FakeButton>();
    auto [logo, logoView] = makeFake<FakeClickable>();
    LFEGainBoostEnablementPresenter lfe(std::move(lfeToggle), lfeBoost);
    VisibilityTogglePresenter room(std::move(roomToggle), roomShown);
    VisibilityButtonPresenter settings(std::move(cog), settingsOpen);
    MouseClickPresenter version(std::move(logo), versionShown);

    EXPECT_TRUE(lfeView->toggled);
    lfeView->click();
    EXPECT_FALSE(lfeBoost.get());
    lfeBoost.set(true);
    EXPECT_TRUE(lfeView->toggled);

    roomView->click();
    EXPECT_TRUE(roomShown.get());
    EXPECT_TRUE(roomView->toggled);

    cogView->click();
    cogView->change(ButtonState::Over); // hovering changes nothing
    EXPECT_TRUE(settingsOpen.get());
    cogView->click();
    EXPECT_FALSE(settingsOpen.get());

    logoView->click(); // press and release of a mode-2 clickable
    EXPECT_TRUE(versionShown.get());
    logoView->click();
    EXPECT_FALSE(versionShown.get());
}

TEST(ViewPresenters, UrlAndHelpButtonsOpenTheirTargets)
{
    struct Url : IUrl {
        void launch() const override { ++launches; }
        mutable int launches = 0;
    } url;
    struct Path : IPath {
        std::string getHpcDatFilePath() const override { return {}; }
        std::string getHrirDatFilePath() const override { return {}; }
        std::string getPbrirDatFilePath(int) const override { return {}; }
        std::string getHeadMeasurementDocPath() const override { return "/data/Head Measurement.pdf"; }
    } path;
    struct Opener : IFileOpener {
        void open(const std::string& p) const override { opened.push_back(p); }
        mutable std::vector<std::string> opened;
    } opener;
    auto [download, downloadView] = makeFake<FakeButton>();
    auto [help, helpView] = makeFake<FakeButton>();
    UrlButtonPresenter urlPresenter(std::move(download), url);
    HelpButtonPresenter helpPresenter(std::move(help), path, opener);

    downloadView->click();
    helpView->click();
    EXPECT_EQ(url.launches, 1);
    EXPECT_THAT(opener.opened, testing::ElementsAre("/data/Head Measurement.pdf"));
}

TEST(ViewPresenters, LazyInitializationRunsOnceWhenThePredicateFirstHolds)
{
    BoolValue settingsOpen(false);
    AtomicBoolValue configurationValid(true);
    int settingsBuilt = 0;
    int warningBuilt = 0;
    LazyInitializationPresenter settings([&] { ++settingsBuilt; }, settingsOpen);
    LazyInitializationPresenter warning([&] { ++warningBuilt; }, configurationValid, [](bool valid) { return !valid; });
    EXPECT_EQ(settingsBuilt, 0);
    EXPECT_EQ(warningBuilt, 0);

    for (int i = 0; i < 2; ++i) {
        settingsOpen.toggle();
        settingsOpen.toggle();
        configurationValid.set(false);
        configurationValid.set(true);
    }
    EXPECT_EQ(settingsBuilt, 1);
    EXPECT_EQ(warningBuilt, 1);

    AtomicBoolValue invalidAtStart(false);
    LazyInitializationPresenter atOnce([&] { ++warningBuilt; }, invalidAtStart, [](bool valid) { return !valid; });
    EXPECT_EQ(warningBuilt, 2);
}

TEST(ViewPresenters, ChoiceTogglesShowAndSelectOneChoice)
{
    IntValue latency{512};
    std::vector<FakeToggleButton*> toggles;
    std::vector<ChoiceTogglesPresenter::Choice> choices;
    for (int choice : {128, 256, 512, 1024}) {
        auto toggle = std::make_unique<FakeToggleButton>();
        toggles.push_back(toggle.get());
        choices.push_back({std::move(toggle), choice});
    }
    ChoiceTogglesPresenter presenter(std::move(choices), latency);
    const auto shown = [&] {
        std::vector<bool> on;
        for (auto* t : toggles) {
            on.push_back(t->toggled);
        }
        return on;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false}));
    toggles[0]->click();
    EXPECT_EQ(latency.get(), 128);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    toggles[0]->click(); // the toggle that is on stays on
    EXPECT_EQ(latency.get(), 128);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    latency.set(1024);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    latency.set(300);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
}
