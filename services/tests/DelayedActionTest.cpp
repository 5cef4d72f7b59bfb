#include "services/DelayedAction.h"
#include "services/tests/MessageLoop.h"

#include <gtest/gtest.h>

using namespace quolt::mirova;
using test::dispatchMessages;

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
    dispatchMessages(250);
    action.run();
    const auto secondRun = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(action.isRunning());
    while (calls == 0 && juce::Time::getMillisecondCounter() - secondRun < 3000) {
        dispatchMessages(20);
    }
    dispatchMessages(300);
    EXPECT_EQ(calls, 1);
    // The message-thread timer fires up to ~100 ms early; without the restart it would fire about
    // 150 ms after the second run.
    EXPECT_GE(firedAt - secondRun, 260u) << "the second run restarts the count";
    EXPECT_FALSE(action.isRunning());

    action.run();
    action.cancel();
    dispatchMessages(400);
    EXPECT_EQ(calls, 1);
}
