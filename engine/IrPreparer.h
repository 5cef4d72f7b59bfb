#pragma once
// Transforms the IRs that head rotations can select on a background thread,
// once an engine is built, so that a rotation hands ready spectra to the
// cross-faded convolvers instead of transforming on the audio thread.
// Until an IR is ready the caller falls back to handing over the samples.
//
// Spectra depend only on the IR samples, the block size and the capacity, so
// preparers over the same shared data (a nonzero data id, see
// px_pbrir_loader_data_id) share them process-wide: an IR that another living
// preparer has transformed is taken over instead of transformed again. Each
// preparer holds a reference to every spectrum it can hand out, so the audio
// thread never releases the last one.
//
// Threads: construct, start and destroy on the engine's owner thread; find()
// runs on the audio thread (lock-free, no allocation). The worker allocates
// and takes the lock of the shared spectra.

#include "engine/render/PreparedIr.h"
#include "pexa/convolution/px_convolution.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace quolt::mirova::engine {

class IrPreparer {
public:
    struct Request {
        const float* left;   // identifies the IR: the data pointer of its left channel
        const float* right;
        std::size_t length;
        int capacity;        // of the convolvers it is meant for
        int mode = PX_CONVOLUTION_MODE_AUTOMATIC;  // theirs too (a px_convolution mode)
    };

    // Requests are prepared in the given order; duplicates are dropped. The
    // requests point into the data that dataId identifies (0: share nothing).
    IrPreparer(int blockSize, const std::vector<Request>& requests, std::uint64_t dataId = 0);
    ~IrPreparer();

    IrPreparer(const IrPreparer&) = delete;
    IrPreparer& operator=(const IrPreparer&) = delete;

    void start();
    // Audio thread. True with both spectra when the IR is ready.
    bool find(const float* left, const px_prepared_ir*& l, const px_prepared_ir*& r) const noexcept;
    // Audio thread. True while the IR is among the requests and the worker has yet to prepare it.
    bool isComing(const float* left) const noexcept;
    // Waits until every IR is prepared (or the timeout passes); true when done.
    bool waitUntilDone(std::chrono::milliseconds timeout) const;
    std::size_t size() const noexcept { return count_; }

private:
    struct Spectra;
    struct Slot {
        Request request{};
        std::shared_ptr<const Spectra> spectra;  // written by the worker before ready
        std::atomic<bool> ready{false};
    };

    void run() noexcept;
    const Slot* slotOf(const float* left) const noexcept;

    int blockSize_;
    std::uint64_t dataId_;
    std::size_t count_ = 0;
    std::unique_ptr<Slot[]> slots_;      // sorted by left pointer
    std::vector<std::size_t> order_;     // work order
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread worker_;
};

}  // namespace quolt::mirova::engine
