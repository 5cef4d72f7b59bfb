#include "core/BackgroundWorker.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quolt::mirova::core;
using namespace std::chrono_literals;

TEST(BackgroundWorkerTest, WakesFromManyThreadsCoalesceAndTheLastIsServed)
{
    BackgroundWorker worker;
    std::atomic<int> runs{0};
    std::atomic<int> lastSeen{-1};
    std::atomic<int> latest{0};
    worker.start(
        [&] {
            lastSeen.store(latest.load());
            runs.fetch_add(1);
            std::this_thread::sleep_for(1ms);
        },
        10s);
    std::size_t allocations = 0;
    std::vector<std::thread> wakers;
    for (int t = 0; t < 4; ++t) {
        wakers.emplace_back([&, t] {
            quolt::mirova::test::CountAllocations counter;
            for (int i = 0; i < 500; ++i) {
                latest.store(t * 1000 + i);
                worker.wake();
            }
            if (t == 0) {
                allocations = counter.count();
            }
        });
    }
    for (auto& w : wakers) {
        w.join();
    }
    const int last = latest.load();
    ASSERT_TRUE(worker.runAndWait(5s));
    EXPECT_EQ(lastSeen.load(), last);
    EXPECT_LT(runs.load(), 2000) << "wakes during a run coalesce";
    EXPECT_EQ(allocations, 0u);
    EXPECT_FALSE(worker.isBusy());
}

TEST(BackgroundWorkerTest, RunsPeriodicallyAndStopsCleanly)
{
    std::atomic<int> runs{0};
    {
        BackgroundWorker worker;
        worker.start([&] { runs.fetch_add(1); }, 5ms);
        while (runs.load() < 3) {
            std::this_thread::sleep_for(1ms);
        }
        worker.stop();
        const int atStop = runs.load();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(runs.load(), atStop);
        EXPECT_FALSE(worker.runAndWait(50ms)) << "a stopped worker does not run";
    }
    EXPECT_GE(runs.load(), 3);
}
