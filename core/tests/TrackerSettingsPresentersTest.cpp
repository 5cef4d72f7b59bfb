#include "core/HeadTracker.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/TrackerSettingsPresenters.h"
#include "core/Values.h"
#include "core/tests/FakeWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using test::makeFake;

TEST(TrackerSettingsPresenters, EachToggleShowsAndFlipsItsOwnOption)
{
    const struct {
        const char* name;
        TrackerOptionPresenter::Option option;
    } options[]{{"osc", &TrackerSettings::oscEnabled},        {"opentrack", &TrackerSettings::opentrackEnabled},
                {"invert yaw", &TrackerSettings::invertYaw}, {"invert pitch", &TrackerSettings::invertPitch},
                {"invert roll", &TrackerSettings::invertRoll}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.name);
        TrackerSettingsValue settings;
        auto initial = settings.get();
        initial.smoothingMs = 120;
        initial.midiDevice = "Tracker";
        settings.set(initial);
        auto [toggle, view] = makeFake<test::FakeToggleButton>();
        TrackerOptionPresenter presenter(std::move(toggle), settings, o.option);
        EXPECT_EQ(view->toggled, initial.*o.option);

        view->click();
        auto expected = initial;
        expected.*o.option = !(initial.*o.option);
        EXPECT_EQ(settings.get(), expected);

        // A change from elsewhere (the preferences file, another instance) shows.
        settings.set(initial);
        EXPECT_EQ(view->toggled, initial.*o.option);
    }
}

TEST(TrackerSettingsPresenters, SmoothingFieldKeepsWholeMillisecondsInRange)
{
    TrackerSettingsValue settings;
    auto [field, view] = makeFake<test::FakeSlider>();
    TrackerSmoothingPresenter presenter(std::move(field), settings);
    EXPECT_EQ(view->range, std::make_pair(0.0f, 1000.0f));
    EXPECT_EQ(view->value, 0.0f);

    const struct {
        float typed;
        int stored;
    } cases[]{{250.0f, 250}, {12.6f, 13}, {1500.0f, 1000}, {-3.0f, 0}, {0.0f, 0}};
    for (const auto& c : cases) {
        view->drag(c.typed);
        EXPECT_EQ(settings.get().smoothingMs, c.stored) << c.typed;
        EXPECT_EQ(view->value, static_cast<float>(c.stored)) << c.typed;
    }
}

TEST(TrackerSettingsPresenters, MidiMenuListsNoneThenInputsAndKeepsAnAbsentChoice)
{
    TrackerSettingsValue settings;
    auto initial = settings.get();
    initial.midiDevice = "Head Tracker";
    settings.set(initial);
    BoolValue shown(false);
    std::vector<std::string> present{"Keyboard", "Pad"};
    auto [menu, view] = makeFake<test::FakeDropDownMenu>();
    TrackerMidiInputPresenter presenter(std::move(menu), settings, shown, [&] { return present; });

    // The chosen tracker is unplugged: it stays chosen and listed.
    EXPECT_EQ(view->items, (std::vector<std::string>{"None", "Keyboard", "Pad", "Head Tracker (not connected)"}));
    EXPECT_EQ(view->selected, 3u);

    view->select(2);
    EXPECT_EQ(settings.get().midiDevice, "Pad");
    EXPECT_EQ(view->items, (std::vector<std::string>{"None", "Keyboard", "Pad"}));
    view->select(0);
    EXPECT_EQ(settings.get().midiDevice, "");
    // Nothing selected changes nothing.
    view->select(test::FakeDropDownMenu::none);
    EXPECT_EQ(settings.get().midiDevice, "");

    // Plugged in while the overlay was closed: listed once it opens.
    present = {"Head Tracker", "Keyboard"};
    EXPECT_EQ(view->items.size(), 3u);
    shown.set(true);
    EXPECT_EQ(view->items, (std::vector<std::string>{"None", "Head Tracker", "Keyboard"}));
    EXPECT_EQ(view->selected, 0u);

    auto changed = settings.get();
    changed.midiDevice = "Keyboard";
    settings.set(changed);
    EXPECT_EQ(view->selected, 2u);
    // Another option's change keeps the menu as it is.
    view->selected = test::FakeDropDownMenu::none;
    changed.invertRoll = true;
    settings.set(changed);
    EXPECT_EQ(view->selected, test::FakeDropDownMenu::none);
}

TEST(TrackerSettingsPresenters, RecentreButtonRecentresOncePerClick)
{
    int recentred = 0;
    auto [button, view] = makeFake<test::FakeButton>();
    TrackerRecentrePresenter presenter(std::move(button), [&] { ++recentred; });
    view->change(ButtonState::Down);
    EXPECT_EQ(recentred, 0);
    view->click();
    view->click();
    EXPECT_EQ(recentred, 2);
}

TEST(TrackerSettingsPresenters, StatusSplitsIntoInputsAndWhatWasHeard)
{
    const struct {
        std::string status;
        std::string first;
        std::string second;
    } cases[]{
        {"Head tracking is off\nNo tracker heard yet", "Head tracking is off", "No tracker heard yet"},
        {"OSC: UDP port 7001 ready\nopentrack: UDP port 4242 ready\nMIDI: Tracker ready\nLast: /ypr (OSC)",
         "OSC: UDP port 7001 ready; opentrack: UDP port 4242 ready; MIDI: Tracker ready", "Last: /ypr (OSC)"},
        {"One line", "One line", ""},
        {"Trailing\nbreaks\n\n", "Trailing", "breaks"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto [first, second] = TrackerStatusPresenter::split(c.status);
        EXPECT_EQ(first, c.first) << c.status;
        EXPECT_EQ(second, c.second) << c.status;
    }
}

TEST(TrackerSettingsPresenters, StatusLinesFollowTheTrackerOnEachPing)
{
    YprValue rotation;
    IntValue state{portAvailable};
    HeadTracker tracker{rotation, state};
    tracker.setInputState(TrackerInput::Osc, {true, true, "UDP port 7001", "", false});
    tracker.setInputState(TrackerInput::Opentrack, {true, false, "UDP port 4242", "UDP port 4242 is in use", false});
    double nowMs = 0.0;
    test::FakePinger pinger;
    auto [inputs, inputsView] = makeFake<test::FakeLabel>();
    auto [heard, heardView] = makeFake<test::FakeLabel>();
    TrackerStatusPresenter presenter(std::move(inputs), std::move(heard), pinger,
                                     [&] { return tracker.describe(nowMs); });
    EXPECT_EQ(inputsView->text, "OSC: UDP port 7001 ready; opentrack: UDP port 4242 is in use");
    EXPECT_EQ(heardView->text, "No tracker heard yet");

    tracker.receive({TrackerEvent::Kind::Orientation, HeadOrientation::fromYawPitchRoll({10, 0, 0}),
                     TrackerInput::Osc, "/ypr"},
                    nowMs);
    nowMs = 500.0;
    EXPECT_EQ(heardView->text, "No tracker heard yet");
    pinger.ping();
    EXPECT_EQ(heardView->text.rfind("Last: /ypr (OSC)", 0), 0u) << heardView->text;
    EXPECT_NE(heardView->text.find("0.5 s ago"), std::string::npos) << heardView->text;
}
