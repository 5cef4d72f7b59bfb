#include "core/MessageThreadRelay.h"
#include "core/Values.h"
#include "core/tests/FakeWidgets.h"
#include "core/tests/TestFactory.h"
#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using quolt::mirova::test::CountAllocations;
using engine::ChannelState;

namespace {

// Stands in for a host parameter: an atomic value whose listeners run on the writing thread.
class AtomicChoiceParameter final : public IChoiceValue<ChannelState> {
public:
    void set(ChannelState state) override
    {
        if (value.exchange(state) != state) {
            listeners.call([state](Listener& listener) { listener.valueChanged(state); });
        }
    }
    ChannelState get() const override { return value.load(); }
    unsigned long size() const override { return 3; }
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    std::atomic<ChannelState> value{ChannelState::Active};
    ListenerList<Listener> listeners;
};

struct StateRecorder : IChoiceValue<ChannelState>::Listener {
    void valueChanged(ChannelState state) override { received.push_back(state); }
    std::vector<ChannelState> received;
};

} // namespace

// Also run under ThreadSanitizer: the host thread and the message loop share only the parameter's
// atomic.
TEST(MessageThreadRelay, FactoryPresentersHearHostThreadChangesOnTheMessageThreadOnly)
{
    struct ThreadRecordingToggle : IToggleButton {
        void setToggleState(bool on) override
        {
            states.push_back(on);
            threads.push_back(std::this_thread::get_id());
        }
        void addListener(Listener*) override {}
        void removeListener(Listener*) override {}
        std::vector<bool> states;
        std::vector<std::thread::id> threads;
    };
    core::test::TestFactory factory;
    core::test::FakePinger editorTimer;
    editorTimer.addListener(&factory.getMessageThreadRelay());
    AtomicChoiceParameter parameter;
    auto solo = std::make_unique<ThreadRecordingToggle>();
    auto mute = std::make_unique<ThreadRecordingToggle>();
    ThreadRecordingToggle& soloView = *solo;
    ThreadRecordingToggle& muteView = *mute;
    auto presenter = factory.createSoloMuteButtonPresenter(std::move(solo), std::move(mute), parameter);

    constexpr int writes = 20000;
    std::atomic<bool> done{false};
    std::size_t hostAllocations = 1;
    std::thread host([&] {
        CountAllocations allocations;
        for (int i = 0; i < writes; ++i) {
            parameter.set(static_cast<ChannelState>(i % 3));
            factory.getMessageThreadRelay().deliverPending(); // ignored off the message thread
        }
        parameter.set(ChannelState::Mute);
        hostAllocations = allocations.count();
        done = true;
    });
    std::size_t ticks = 0;
    while (!done) {
        editorTimer.ping();
        ++ticks;
        std::this_thread::yield();
    }
    host.join();
    editorTimer.ping();
    ++ticks;

    EXPECT_EQ(hostAllocations, 0u);
    ASSERT_FALSE(soloView.states.empty());
    EXPECT_FALSE(soloView.states.back());
    EXPECT_TRUE(muteView.states.back());
    // The first write is the presenter's own at construction; then at most one delivery per tick.
    EXPECT_LE(soloView.states.size(), 1 + ticks);
    for (const auto* view : {&soloView, &muteView}) {
        for (auto thread : view->threads) {
            EXPECT_EQ(thread, std::this_thread::get_id());
        }
    }

    presenter.reset();
    parameter.set(ChannelState::Solo);
    editorTimer.ping();
    editorTimer.removeListener(&factory.getMessageThreadRelay());
}

TEST(MessageThreadRelay, CoalescesChangesBetweenPollsAndDeliversOwnWritesAtOnce)
{
    AtomicChoiceParameter parameter;
    MessageThreadRelay relay;
    RelayedChoiceValue<ChannelState> writer(parameter, relay);
    RelayedChoiceValue<ChannelState> reader(parameter, relay);
    StateRecorder writerListener;
    StateRecorder readerListener;
    writer.addListener(&writerListener);
    reader.addListener(&readerListener);

    // Written past the relayed values (as the host does): nothing until the next poll, then the latest.
    parameter.set(ChannelState::Solo);
    parameter.set(ChannelState::Mute);
    EXPECT_TRUE(readerListener.received.empty());
    relay.pinged();
    EXPECT_THAT(readerListener.received, testing::ElementsAre(ChannelState::Mute));

    // Changed and changed back between polls: nothing to deliver.
    parameter.set(ChannelState::Active);
    parameter.set(ChannelState::Mute);
    relay.deliverPending();
    EXPECT_EQ(readerListener.received.size(), 1u);

    // A write through a relayed value reaches every listener before it returns, except one that
    // stepped away for its own write.
    writer.removeListener(&writerListener);
    writer.set(ChannelState::Solo);
    writer.addListener(&writerListener);
    EXPECT_THAT(readerListener.received, testing::ElementsAre(ChannelState::Mute, ChannelState::Solo));
    EXPECT_THAT(writerListener.received, testing::ElementsAre(ChannelState::Mute));
    EXPECT_EQ(writer.get(), ChannelState::Solo);
    EXPECT_EQ(writer.size(), 3u);
}

TEST(MessageThreadRelay, BoolToggleAndYprDeliverLikePlainValues)
{
    BoolValue flag(false);
    core::YprValue rotation;
    MessageThreadRelay relay;
    RelayedBoolValue relayedFlag(flag, relay);
    RelayedYprValue relayedRotation(rotation, relay);

    struct : IBoolValue::Listener {
        void valueChanged(bool value) override { received.push_back(value); }
        std::vector<bool> received;
    } flagListener;
    struct : IYprValue::Listener {
        void valueChanged(float yaw, float pitch, float roll) override { received.push_back({yaw, pitch, roll}); }
        std::vector<std::vector<float>> received;
    } rotationListener;
    relayedFlag.addListener(&flagListener);
    relayedRotation.addListener(&rotationListener);

    relayedFlag.toggle();
    relayedFlag.toggle();
    EXPECT_THAT(flagListener.received, testing::ElementsAre(true, false));

    rotation.set(30.0f, 0.0f, 0.0f);
    rotation.set(NAN, 0.0f, 0.0f);
    relay.deliverPending();
    relay.deliverPending();
    relayedRotation.set(10.0f, 2.0f, 3.0f);
    ASSERT_EQ(rotationListener.received.size(), 2u);
    EXPECT_TRUE(std::isnan(rotationListener.received[0][0]));
    EXPECT_THAT(rotationListener.received[1], testing::ElementsAre(10.0f, 2.0f, 3.0f));
}

TEST(MessageThreadRelay, FactoryRelaysEveryValueOfAPresenter)
{
    core::test::TestFactory factory;
    std::vector<engine::SpeakerSetup> setups{{"5_1", {{false, 0, 0, "L"}, {false, 0, 0, "R"}, {false, 0, 0, "C"}}},
                                             {"2_0", {{false, 0, 0, "C"}}}};
    core::test::TestChoiceValue<unsigned long> setup{0, 2};
    std::array<core::test::TestChoiceValue<ChannelState>, Constants::channelCount> states;
    ChannelStateValues stateValues{};
    for (std::size_t i = 0; i < states.size(); ++i) {
        stateValues[i] = &states[i];
    }
    auto [button, view] = core::test::makeFake<core::test::FakeTernaryButton>();
    auto presenter = factory.createTernaryButtonPresenter(std::move(button), "C", setup, setups, stateValues);

    // Written past the presenter's values: heard at the next ping only.
    states[2].set(ChannelState::Solo);
    EXPECT_EQ(view->state, ChannelState::Active);
    factory.getMessageThreadRelay().pinged();
    EXPECT_EQ(view->state, ChannelState::Solo);
    setup.set(1);
    EXPECT_EQ(view->state, ChannelState::Solo);
    factory.getMessageThreadRelay().pinged();
    EXPECT_EQ(view->state, ChannelState::Active);
    EXPECT_EQ(states[2].listeners.size(), 0u);
}
