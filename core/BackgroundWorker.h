#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <thread>

namespace quolt::mirova::core {

// One thread that runs a task when woken and, between wakes, once per interval. wake() may be
// called on any thread, the audio thread included: it is one atomic increment and a semaphore
// release, which neither allocates nor waits. Wakes that arrive while the task runs coalesce into
// one more run.
//
// runAndWait() is for a thread that may wait (offline rendering): it returns once a run that
// started after the call has finished, or when the timeout passes.
class BackgroundWorker final {
public:
    BackgroundWorker() = default;
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Starts the thread; once only. A wake before start is kept for the first run.
    void start(std::function<void()> task, std::chrono::milliseconds interval);
    // Stops and joins the thread; the task is not called afterwards. Idempotent.
    void stop();

    void wake() noexcept;
    // Returns whether the run finished in time.
    bool runAndWait(std::chrono::milliseconds timeout);
    // Whether a wake is waiting or the task is running.
    bool isBusy() const noexcept;

private:
    void loop(std::chrono::milliseconds interval);

    std::function<void()> task;
    std::thread thread;
    std::counting_semaphore<> signal{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> requested{0};
    std::atomic<std::uint64_t> finished{0};
};

} // namespace quolt::mirova::core
