/*
 * Runs a task on its own thread when released or once per interval. requested counts wakes,
 * finished records the count that each completed run covered, and runAndWait polls finished
 * against its ticket.
 */
#include "core/BackgroundWorker.h"

#include <utility>

namespace quolt::mirova::core {

BackgroundWorker::~BackgroundWorker() { stop(); }

void BackgroundWorker::start(std::function<void()> task_, std::chrono::milliseconds interval)
{
    task = std::move(task_);
    thread = std::thread([this, interval] { loop(interval); });
}

void BackgroundWorker::stop()
{
    // Set before the release, so a loop that this release wakes exits instead of running the task
    // again.
    stopping.store(true);
    signal.release();
    if (thread.joinable()) {
        thread.join();
    }
}

void BackgroundWorker::wake() noexcept
{
    requested.fetch_add(1);
    signal.release();
}

bool BackgroundWorker::runAndWait(std::chrono::milliseconds timeout)
{
    // Ticket n is satisfied once a run that read requested as n or more has finished; that run
    // began after this increment.
    const std::uint64_t ticket = requested.fetch_add(1) + 1;
    signal.release();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (finished.load() < ticket) {
        if (stopping.load() || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool BackgroundWorker::isBusy() const noexcept { return finished.load() != requested.load(); }

void BackgroundWorker::loop(std::chrono::milliseconds interval)
{
    while (!stopping.load()) {
        (void)signal.try_acquire_for(interval);
        // Drains the extra releases, so several wakes cost one run.
        while (signal.try_acquire()) {
        }
        if (stopping.load()) {
            break;
        }
        // Every wake counted before this point is served by this run.
        const std::uint64_t target = requested.load();
        task();
        finished.store(target);
    }
}

} // namespace quolt::mirova::core
