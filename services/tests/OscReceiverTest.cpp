#include "services/DelayedAction.h"
#include "services/tests/MessageLoop.h"
#include "services/OscReceiver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace quolt::mirova;

namespace {

struct RotationRecorder : core::IOscReceiver::Listener {
    void headRotationChanged(float y, float p, float r) override { received.push_back({y, p, r}); }
    std::vector<std::vector<float>> received;
};

void pumpMessages(int ms) { test::dispatchMessages(ms); }

// A free UDP port for this test run.
int freePort()
{
    juce::DatagramSocket probe(false);
    probe.bindToPort(0);
    return probe.getBoundPort();
}

class OscReceiverTest : public testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    int port = freePort();
    OscReceiver receiver;
    RotationRecorder recorder;

    void SetUp() override
    {
        receiver.setPort(static_cast<unsigned long>(port));
        receiver.addListener(&recorder);
        ASSERT_TRUE(receiver.connect());
    }
    void TearDown() override { receiver.removeListener(&recorder); }

    void sendRaw(const void* data, int size)
    {
        juce::DatagramSocket out(false);
        out.write("127.0.0.1", port, data, size);
    }
    void send(const juce::OSCMessage& message)
    {
        juce::OSCSender sender;
        ASSERT_TRUE(sender.connect("127.0.0.1", port));
        ASSERT_TRUE(sender.send(message));
    }
};

} // namespace

TEST_F(OscReceiverTest, OnlyYprWithThreeFloatsArrives)
{
    send(juce::OSCMessage("/ypr", 30.0f, 0.0f, 0.0f));
    send(juce::OSCMessage("/ypr", 1, 2, 3));
    send(juce::OSCMessage("/ypr", 1.0f, 2.0f, 3.0f, 4.0f));
    send(juce::OSCMessage("/ypr", 1.0f, 2.0f));
    send(juce::OSCMessage("/ypr", 1.0f, juce::String("x"), 3.0f));
    send(juce::OSCMessage("/xyz", 5.0f, 6.0f, 7.0f));
    send(juce::OSCMessage("/ypr", -12.5f, 4.0f, 180.0f));
    pumpMessages(300);
    ASSERT_EQ(recorder.received.size(), 2u);
    EXPECT_THAT(recorder.received[0], testing::ElementsAre(30.0f, 0.0f, 0.0f));
    EXPECT_THAT(recorder.received[1], testing::ElementsAre(-12.5f, 4.0f, 180.0f));
}

TEST_F(OscReceiverTest, SecondReceiverOnSamePortIsBlocked)
{
    OscReceiver second;
    second.setPort(static_cast<unsigned long>(port));
    EXPECT_FALSE(second.connect());
    second.setPort(static_cast<unsigned long>(freePort()));
    EXPECT_TRUE(second.connect());
    OscReceiver outOfRange;
    outOfRange.setPort(70000);
    EXPECT_FALSE(outOfRange.connect());
}

TEST_F(OscReceiverTest, RandomAndTruncatedDatagramsAreDropped)
{
    std::mt19937 random(1234);
    juce::MemoryOutputStream valid;
    {
        // A valid message, then every truncation of it.
        juce::OSCMessage message("/ypr", 10.0f, 20.0f, 30.0f);
        juce::DatagramSocket out(false);
        juce::OSCSender sender;
        ASSERT_TRUE(sender.connectToSocket(out, "127.0.0.1", port));
        ASSERT_TRUE(sender.send(message));
    }
    pumpMessages(200);
    ASSERT_EQ(recorder.received.size(), 1u);

    const char prefix[] = "/ypr\0\0\0\0,fff\0\0\0\0";
    std::vector<char> truncated(prefix, prefix + sizeof(prefix) - 1);
    for (int i = 0; i < 11; ++i) {
        truncated.push_back(static_cast<char>(i));
    }
    for (std::size_t length = 1; length < truncated.size(); ++length) {
        sendRaw(truncated.data(), static_cast<int>(length));
    }
    for (int i = 0; i < 2000; ++i) {
        std::vector<char> datagram(1 + random() % 96);
        for (auto& byte : datagram) {
            byte = static_cast<char>(random());
        }
        if (i % 3 == 0) {
            std::copy(prefix, prefix + std::min<std::size_t>(datagram.size(), 8), datagram.begin());
        }
        sendRaw(datagram.data(), static_cast<int>(datagram.size()));
        if (i % 200 == 0) {
            pumpMessages(5);
        }
    }
    pumpMessages(300);
    EXPECT_EQ(recorder.received.size(), 1u);

    send(juce::OSCMessage("/ypr", 1.0f, 2.0f, 3.0f));
    pumpMessages(300);
    EXPECT_EQ(recorder.received.size(), 2u) << "the receiver still works after garbage";
}

TEST(DelayedActionTest, RestartsOnRunAndNeverFiresAfterCancel)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int calls = 0;
    juce::uint32 firedAt = 0;
    DelayedAction action(
        [&] {
            ++calls;
            firedAt = juce::Time::getMillisecondCounter();
        },
        std::chrono::milliseconds(400));
    action.run();
    pumpMessages(250);
    action.run();
    const auto secondRun = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(action.isRunning());
    while (calls == 0 && juce::Time::getMillisecondCounter() - secondRun < 3000) {
        pumpMessages(20);
    }
    pumpMessages(300);
    EXPECT_EQ(calls, 1);
    // The message-thread timer fires up to ~100 ms early; without the restart it would fire about
    // 150 ms after the second run.
    EXPECT_GE(firedAt - secondRun, 260u) << "the second run restarts the count";
    EXPECT_FALSE(action.isRunning());

    action.run();
    action.cancel();
    pumpMessages(400);
    EXPECT_EQ(calls, 1);
}
