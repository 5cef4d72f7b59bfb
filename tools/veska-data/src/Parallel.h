#pragma once

// Runs fn(i) for i in [0, count) on up to `threads` worker threads (the calling thread is one of
// them). The first exception thrown by any call is rethrown after all workers have stopped.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quolt::veskadata
{

inline unsigned defaultThreadCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Fn>
void parallelFor(size_t count, unsigned threads, Fn&& fn)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto worker = [&] {
        for (;;)
        {
            const size_t i = next.fetch_add(1);
            if (i >= count || failed.load())
                return;
            try
            {
                fn(i);
            }
            catch (...)
            {
                std::lock_guard lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    const unsigned extra = static_cast<unsigned>(std::min<size_t>(std::max(1u, threads), std::max<size_t>(count, 1))) - 1;
    std::vector<std::thread> pool;
    pool.reserve(extra);
    for (unsigned t = 0; t < extra; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace quolt::veskadata
