#include "core/HeadTracker.h"
#include "core/HeadTrackingPresenters.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/INewestVersionRetriever.h"
#include "core/MessageThreadRelay.h"
#include "core/NotificationVisibilityPresenter.h"
#include "core/tests/FakeWidgets.h"
#include "core/tests/TestFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using test::makeFake;

TEST(HeadTrackingPresenters, PortFieldShowsThePortTheProcessorBound)
{
    test::FakeOscReceiver receiver;
    receiver.port = 9000;
    auto [field, view] = makeFake<test::FakeTextEditor>();
    HeadTrackingPortPresenter presenter(std::move(field), receiver);
    EXPECT_EQ(view->text, "9000");
    // Opening an editor binds nothing: the processor has bound the port already.
    EXPECT_EQ(receiver.connects, 0);
}

TEST(HeadTrackingPresenters, CommittedPortRules)
{
    struct Case {
        std::string typed;
        unsigned long portBefore;
        unsigned long portAfter;
        std::string fieldAfter;
        int reconnects;
    };
    const std::vector<Case> cases{
        {"70000", 7001, 65335, "65335", 1},
        {"99999", 7001, 65335, "65335", 1},
        {"65335", 7001, 65335, "65335", 1},
        {"65336", 65335, 65335, "65335", 0},
        {"", 8000, 7001, "7001", 1},
        {"08000", 7001, 8000, "08000", 1},
        {"7001", 7001, 7001, "7001", 0},
        {"0", 7001, 0, "0", 1},
        // Not typable (the field takes digits only): the current port stays and is shown again.
        {"70a1", 7001, 7001, "7001", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        test::FakeOscReceiver receiver;
        receiver.port = c.portBefore;
        auto [field, view] = makeFake<test::FakeTextEditor>();
        HeadTrackingPortPresenter presenter(std::move(field), receiver);
        view->commit(c.typed);
        EXPECT_EQ(receiver.port, c.portAfter);
        EXPECT_EQ(view->text, c.fieldAfter);
        EXPECT_EQ(receiver.connects, c.reconnects);
    }
}

TEST(HeadTrackingPresenters, StatusLightAndKnobsFollowConnectionState)
{
    IntValue state(2);
    test::FakePinger pinger;
    std::string status = "OSC: UDP port 7001 is in use by another program or instance";
    auto [light, lightView] = makeFake<test::FakeTernaryLight>();
    auto [manual, manualView] = makeFake<test::FakeShowable>();
    auto [tracked, trackedView] = makeFake<test::FakeShowable>();
    HeadTrackingConnectionStatePresenter lightPresenter(std::move(light), state, pinger, [&] { return status; });
    HeadTrackingKnobVisibilityPresenter knobPresenter(std::move(manual), std::move(tracked), state);
    EXPECT_EQ(lightView->state, 2u);
    EXPECT_EQ(lightView->helpText, "port blocked\nOSC: UDP port 7001 is in use by another program or instance");
    EXPECT_EQ(manualView->visible, true);
    EXPECT_EQ(trackedView->visible, false);

    struct Case {
        int state;
        std::string helpText;
        bool manualVisible;
    };
    status = "Last: /ypr (OSC)";
    const std::vector<Case> cases{{1, "valid message received", false}, {0, "port available", true},
                                  {1, "valid message received", false}, {2, "port blocked", true}};
    for (const auto& c : cases) {
        state.set(c.state);
        EXPECT_EQ(lightView->state, static_cast<unsigned long>(c.state));
        EXPECT_EQ(lightView->helpText, c.helpText + "\nLast: /ypr (OSC)");
        EXPECT_EQ(manualView->visible, c.manualVisible);
        EXPECT_EQ(trackedView->visible, !c.manualVisible);
    }
    // The status moves on between state changes (rate, time since the last message).
    status = "Last: /ypr (OSC), 2.0 s ago";
    pinger.ping();
    EXPECT_EQ(lightView->helpText, "port blocked\nLast: /ypr (OSC), 2.0 s ago");
    EXPECT_THROW(lightPresenter.valueChanged(3), std::runtime_error);
}

// The head tracker writes the rotation and the connection state directly; the presenters made by
// the factory see them on the message thread's next relay pass.
TEST(HeadTrackingPresenters, TrackedRotationReachesTheEditorThroughTheRelay)
{
    test::TestFactory factory;
    IntValue state(0);
    YprValue rotation(-20.0f, 5.0f, 0.0f);
    HeadTracker tracker(rotation, state);
    tracker.setInputState(TrackerInput::Osc, {true, true, "UDP port 7001", "", false});
    auto [knob, knobView] = makeFake<test::FakeSlider>();
    auto [manual, manualView] = makeFake<test::FakeShowable>();
    auto [tracked, trackedView] = makeFake<test::FakeShowable>();
    auto knobPresenter = factory.createHeadTrackingOscKnobPresenter(std::move(knob), rotation);
    auto visibility = factory.createHeadTrackingKnobVisibilityPresenter(std::move(manual), std::move(tracked), state);
    EXPECT_EQ(knobView->value, -20.0f);

    for (const double yaw : {30.0, 35.0})
        tracker.receive({TrackerEvent::Kind::Orientation, HeadOrientation::fromYawPitchRoll({yaw, 10, -5}),
                         TrackerInput::Osc, "/ypr"},
                        0);
    EXPECT_EQ(knobView->value, -20.0f);
    factory.getMessageThreadRelay().deliverPending();
    EXPECT_NEAR(knobView->value, 35.0f, 1e-4f);
    EXPECT_EQ(trackedView->visible, true);
    EXPECT_EQ(manualView->visible, false);

    tracker.tick(HeadTracker::timeoutMs + 1);  // five seconds without a message
    factory.getMessageThreadRelay().deliverPending();
    EXPECT_EQ(trackedView->visible, false);
    EXPECT_EQ(manualView->visible, true);
}

namespace {

struct FakeRetriever : INewestVersionRetriever {
    void retrieve() override { ++checks; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void answer(const std::string& body)
    {
        listeners.call([&body](Listener& l) { l.newerVersionFound(body); });
    }
    int checks = 0;
    ListenerList<Listener> listeners;
};

} // namespace

TEST(NotificationVisibilityPresenter, OneCheckPerPresenterShowsButtonWhenNewerFound)
{
    test::TestFactory factory;
    FakeRetriever retriever;
    auto [button, view] = makeFake<test::FakeShowable>();
    auto presenter = factory.createNotificationVisibilityPresenter(std::move(button), retriever);
    EXPECT_EQ(retriever.checks, 1);
    EXPECT_FALSE(view->visible.has_value());

    retriever.answer(R"({"newestVersion":"1.6.0"})");
    EXPECT_EQ(view->visible, true);

    presenter.reset();
    EXPECT_EQ(retriever.listeners.size(), 0u);
}
