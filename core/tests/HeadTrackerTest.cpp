#include "core/HeadTracker.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace quolt::mirova;
using namespace quolt::mirova::core;

namespace {

class HeadTrackerTest : public testing::Test {
protected:
    YprValue rotation;
    IntValue state{portAvailable};
    HeadTracker tracker{rotation, state};

    void SetUp() override
    {
        tracker.setInputState(TrackerInput::Osc, {true, true, "UDP port 7001", "", false});
    }

    void send(double yaw, double pitch, double roll, double nowMs, TrackerInput input = TrackerInput::Osc)
    {
        tracker.receive({TrackerEvent::Kind::Orientation, HeadOrientation::fromYawPitchRoll({yaw, pitch, roll}), input,
                         "/ypr"},
                        nowMs);
    }

    void expectRotation(double yaw, double pitch, double roll)
    {
        const auto r = rotation.get();
        EXPECT_NEAR(r.yaw, yaw, 1e-3);
        EXPECT_NEAR(r.pitch, pitch, 1e-3);
        EXPECT_NEAR(r.roll, roll, 1e-3);
    }
};

} // namespace

TEST_F(HeadTrackerTest, RecentringComposesWithTheInverseOfTheReference)
{
    send(90, 0, 0, 0);
    expectRotation(90, 0, 0);
    EXPECT_EQ(state.get(), messageReceived);
    tracker.recentre();
    expectRotation(0, 0, 0);
    // Looking up from the new straight ahead is a pure pitch, not a yaw-and-roll mix as subtracted
    // angles would give after a turn.
    send(90, 20, 0, 10);
    expectRotation(0, 20, 0);
    send(120, 0, 0, 20);
    expectRotation(30, 0, 0);
    // A recentre message of any input does the same.
    tracker.receive({TrackerEvent::Kind::Recentre, {}, TrackerInput::Osc, "/veska/recenter"}, 30);
    expectRotation(0, 0, 0);
}

TEST_F(HeadTrackerTest, ATrackerThatZeroesItselfIsNotRecentredTwice)
{
    tracker.setTrackerZero([] { return true; });
    tracker.setInputState(TrackerInput::Midi, {true, true, "Head Tracker", "", true});
    send(90, 0, 0, 0, TrackerInput::Midi);
    tracker.recentre();
    // The tracker's next message is already relative to its new zero.
    send(10, 0, 0, 10, TrackerInput::Midi);
    expectRotation(10, 0, 0);
    // An OSC tracker heard last is recentred here, whatever MIDI device is connected.
    send(90, 0, 0, 20);
    tracker.recentre();
    send(100, 0, 0, 30);
    expectRotation(10, 0, 0);
}

TEST_F(HeadTrackerTest, InvertedAxesFlipTheirSign)
{
    TrackerSettings settings;
    settings.invertYaw = true;
    settings.invertRoll = true;
    tracker.setSettings(settings);
    send(30, 20, 10, 0);
    expectRotation(-30, 20, -10);
}

TEST_F(HeadTrackerTest, SmoothingFollowsItsTimeConstantAndStartsAtTheFirstPose)
{
    TrackerSettings settings;
    settings.smoothingMs = 100;
    tracker.setSettings(settings);
    send(10, 0, 0, 0);
    expectRotation(10, 0, 0);
    send(-160, 0, 0, 0);
    expectRotation(10, 0, 0);
    tracker.tick(100);
    // The short way round: from 10 through 0 towards -160, 1 - 1/e of the way after one time constant.
    expectRotation(10.0 - 170.0 * (1.0 - std::exp(-1.0)), 0, 0);
    tracker.tick(2000);
    expectRotation(-160, 0, 0);
}

TEST_F(HeadTrackerTest, ContinuousSendersAreLostAfterTheTimeOutSendOnChangeTrackersAreIdle)
{
    send(30, 0, 0, 0);
    tracker.tick(HeadTracker::timeoutMs - 1);
    EXPECT_EQ(state.get(), messageReceived);
    tracker.tick(HeadTracker::timeoutMs + 1);
    EXPECT_EQ(state.get(), portAvailable);
    EXPECT_NE(tracker.describe(HeadTracker::timeoutMs + 1).find("lost: nothing for 5 s"), std::string::npos);

    tracker.setInputState(TrackerInput::Midi, {true, true, "MrHeadTracker", "", true});
    send(30, 0, 0, 10000, TrackerInput::Midi);
    tracker.tick(60000);
    EXPECT_EQ(state.get(), messageReceived);
    EXPECT_NE(tracker.describe(60000).find("idle: no change for 50 s"), std::string::npos);
    // Unplugged: lost at once.
    tracker.setInputState(TrackerInput::Midi, {true, false, "MrHeadTracker", "device disconnected", true});
    EXPECT_EQ(state.get(), portBlocked);
}

TEST_F(HeadTrackerTest, StatusNamesWhatIsBoundBlockedAndHeard)
{
    tracker.setInputState(TrackerInput::Opentrack,
                          {true, false, "UDP port 4242", "UDP port 4242 is in use by another program", false});
    EXPECT_EQ(state.get(), portBlocked);
    EXPECT_EQ(tracker.describe(0), "OSC: UDP port 7001 ready\n"
                                   "opentrack: UDP port 4242 is in use by another program\n"
                                   "No tracker heard yet");
    for (int i = 0; i < 100; ++i) {
        send(0, 0, 0, i * 10.0);
        tracker.tick(i * 10.0);
    }
    tracker.tick(1000);
    EXPECT_EQ(state.get(), messageReceived);
    EXPECT_NEAR(tracker.messageRate(), 100.0, 1.0);
    EXPECT_NE(tracker.describe(1000).find("Last: /ypr (OSC), 100 messages/s, 0.0 s ago"), std::string::npos);
}
