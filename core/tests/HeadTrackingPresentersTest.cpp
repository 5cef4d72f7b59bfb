#include "core/HeadTrackingPresenters.h"
#include "core/INewestVersionRetriever.h"
#include "core/tests/RecordingWidgets.h"
#include "core/tests/TestFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using test::RecordingTextEditor;

namespace {

struct PortField {
    explicit PortField(test::FakeOscReceiver& receiver, IIntValue& state)
    {
        auto owned = std::make_unique<RecordingTextEditor>();
        field = owned.get();
        presenter = factory.createHeadTrackingPortPresenter(std::move(owned), state, receiver);
    }
    test::TestFactory factory;
    RecordingTextEditor* field = nullptr;
    std::unique_ptr<IPresenter> presenter;
};

} // namespace

TEST(HeadTrackingPresenters, PortFieldBindsWhenMadeAndShowsThePort)
{
    for (const bool bindable : {true, false}) {
        test::FakeOscReceiver receiver;
        receiver.port = 9000;
        receiver.bindable = bindable;
        IntValue state(1);
        PortField port(receiver, state);
        EXPECT_EQ(port.field->text, "9000");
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
        PortField port(receiver, state);
        receiver.bindable = c.bindable;
        port.field->commit(c.typed);
        EXPECT_EQ(receiver.port, c.portAfter);
        EXPECT_EQ(port.field->text, c.fieldAfter);
        EXPECT_EQ(receiver.connects, 1 + c.reconnects);
        EXPECT_EQ(state.get(), c.stateAfter);
    }
}

TEST(HeadTrackingPresenters, StatusLightFollowsConnectionState)
{
    test::TestFactory factory;
    IntValue state(2);
    auto light = std::make_unique<test::RecordingLight>();
    auto* shown = light.get();
    auto presenter = factory.createHeadTrackingConnectionStatePresenter(std::move(light), state);
    EXPECT_EQ(shown->state, 2u);
    EXPECT_EQ(shown->helpText, "port blocked");

    const std::vector<std::pair<int, std::string>> texts{
        {0, "port available"}, {1, "valid message received"}, {2, "port blocked"}};
    for (const auto& [value, text] : texts) {
        state.set(value);
        EXPECT_EQ(shown->state, static_cast<unsigned long>(value));
        EXPECT_EQ(shown->helpText, text);
    }
    EXPECT_THROW(state.set(3), std::runtime_error);
}

TEST(HeadTrackingPresenters, TrackedKnobShownOnlyWhileMessagesArrive)
{
    test::TestFactory factory;
    IntValue state(0);
    auto manual = std::make_unique<test::RecordingShowable>();
    auto tracked = std::make_unique<test::RecordingShowable>();
    auto* manualShown = manual.get();
    auto* trackedShown = tracked.get();
    auto presenter = factory.createHeadTrackingKnobVisibilityPresenter(std::move(manual), std::move(tracked), state);
    state.set(1);
    state.set(2);
    state.set(0);
    EXPECT_THAT(manualShown->visible, testing::ElementsAre(true, false, true, true));
    EXPECT_THAT(trackedShown->visible, testing::ElementsAre(false, true, false, false));
}

TEST(HeadTrackingPresenters, TrackedKnobShowsYaw)
{
    test::TestFactory factory;
    YprValue rotation(-20.0f, 5.0f, 0.0f);
    auto knob = std::make_unique<test::RecordingSlider>();
    auto* shown = knob.get();
    auto presenter = factory.createHeadTrackingOscKnobPresenter(std::move(knob), rotation);
    EXPECT_EQ(shown->value, -20.0f);
    rotation.set(30.0f, 10.0f, -5.0f);
    EXPECT_EQ(shown->value, 30.0f);
    presenter.reset();
    rotation.set(40.0f, 0.0f, 0.0f); // no longer listening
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
    auto button = std::make_unique<test::RecordingShowable>();
    auto* shown = button.get();
    auto presenter = factory.createNotificationVisibilityPresenter(std::move(button), retriever);
    EXPECT_EQ(retriever.checks, 1);
    EXPECT_TRUE(shown->visible.empty());

    retriever.answer(R"({"newestVersion":"1.6.0"})");
    EXPECT_THAT(shown->visible, testing::ElementsAre(true));

    presenter.reset();
    EXPECT_EQ(retriever.listeners.size(), 0u);
}
