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

TEST(HeadTrackingPresenters, PortFieldBindsWhenMadeAndShowsThePort)
{
    for (const bool bindable : {true, false}) {
        test::FakeOscReceiver receiver;
        receiver.port = 9000;
        receiver.bindable = bindable;
        IntValue state(1);
        auto [field, view] = makeFake<test::FakeTextEditor>();
        HeadTrackingPortPresenter presenter(std::move(field), state, receiver);
        EXPECT_EQ(view->text, "9000");
        EXPECT_EQ(receiver.connects, 1);
        EXPECT_EQ(state.get(), bindable ? 0 : 2);
    }
}

TEST(HeadTrackingPresenters, CommittedPortRules)
{
    struct Case {
        std::string typed;
        unsigned long portBefore;
        bool bindable;
        unsigned long portAfter;
        std::string fieldAfter;
        int reconnects;
        int stateAfter;
    };
    const std::vector<Case> cases{
        {"70000", 7001, true, 65335, "65335", 1, 0},
        {"99999", 7001, true, 65335, "65335", 1, 0},
        {"65335", 7001, true, 65335, "65335", 1, 0},
        {"65336", 65335, true, 65335, "65335", 0, 0},
        {"", 8000, true, 7001, "7001", 1, 0},
        {"08000", 7001, true, 8000, "08000", 1, 0},
        {"7001", 7001, true, 7001, "7001", 0, 0},
        {"0", 7001, true, 0, "0", 1, 0},
        {"9001", 7001, false, 9001, "9001", 1, 2},
        // Not typable (the field takes digits only): the current port stays and is shown again.
        {"70a1", 7001, true, 7001, "7001", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        test::FakeOscReceiver receiver;
        receiver.port = c.portBefore;
        IntValue state(0);
        auto [field, view] = makeFake<test::FakeTextEditor>();
        HeadTrackingPortPresenter presenter(std::move(field), state, receiver);
        receiver.bindable = c.bindable;
        view->commit(c.typed);
        EXPECT_EQ(receiver.port, c.portAfter);
        EXPECT_EQ(view->text, c.fieldAfter);
        EXPECT_EQ(receiver.connects, 1 + c.reconnects);
        EXPECT_EQ(state.get(), c.stateAfter);
    }
}

TEST(HeadTrackingPresenters, StatusLightAndKnobsFollowConnectionState)
{
    IntValue state(2);
    auto [light, lightView] = makeFake<test::FakeTernaryLight>();
    auto [manual, manualView] = makeFake<test::FakeShowable>();
    auto [tracked, trackedView] = makeFake<test::FakeShowable>();
    HeadTrackingConnectionStatePresenter lightPresenter(std::move(light), state);
    HeadTrackingKnobVisibilityPresenter knobPresenter(std::move(manual), std::move(tracked), state);
    EXPECT_EQ(lightView->state, 2u);
    EXPECT_EQ(lightView->helpText, "port blocked");
    EXPECT_EQ(manualView->visible, true);
    EXPECT_EQ(trackedView->visible, false);

    struct Case {
        int state;
        std::string helpText;
        bool manualVisible;
    };
    const std::vector<Case> cases{{1, "valid message received", false}, {0, "port available", true},
                                  {1, "valid message received", false}, {2, "port blocked", true}};
    for (const auto& c : cases) {
        state.set(c.state);
        EXPECT_EQ(lightView->state, static_cast<unsigned long>(c.state));
        EXPECT_EQ(lightView->helpText, c.helpText);
        EXPECT_EQ(manualView->visible, c.manualVisible);
        EXPECT_EQ(trackedView->visible, !c.manualVisible);
    }
    EXPECT_THROW(lightPresenter.valueChanged(3), std::runtime_error);
}

// The tracker's synchronizer writes the rotation and the connection state directly; the presenters
// made by the factory see them on the message thread's next relay pass.
TEST(HeadTrackingPresenters, TrackedRotationReachesTheEditorThroughTheRelay)
{
    test::TestFactory factory;
    test::FakeOscReceiver receiver;
    IntValue state(0);
    YprValue rotation(-20.0f, 5.0f, 0.0f);
    auto oscSync = factory.createHeadTrackingOscSynchronizer(receiver, rotation, state);
    auto [knob, knobView] = makeFake<test::FakeSlider>();
    auto [manual, manualView] = makeFake<test::FakeShowable>();
    auto [tracked, trackedView] = makeFake<test::FakeShowable>();
    auto knobPresenter = factory.createHeadTrackingOscKnobPresenter(std::move(knob), rotation);
    auto visibility = factory.createHeadTrackingKnobVisibilityPresenter(std::move(manual), std::move(tracked), state);
    EXPECT_EQ(knobView->value, -20.0f);

    receiver.send(30.0f, 10.0f, -5.0f);
    receiver.send(35.0f, 10.0f, -5.0f);
    EXPECT_EQ(knobView->value, -20.0f);
    factory.getMessageThreadRelay().deliverPending();
    EXPECT_EQ(knobView->value, 35.0f);
    EXPECT_EQ(trackedView->visible, true);
    EXPECT_EQ(manualView->visible, false);

    factory.timers.front()->fire(); // five seconds without a message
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
