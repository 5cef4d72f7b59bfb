/*
 * Prepares IR spectra on one worker thread and lets the audio thread look them up without locks.
 * The constructor drops requests that repeat a left pointer, keeps the rest in slots sorted by
 * that pointer for binary search, and records in order_ which slot each request went to, so the
 * worker still follows the given order. start launches run, which fills each slot with spectra
 * another preparer published under the same key or transforms both ears itself, then sets ready
 * with release. find and isComing read ready with acquire.
 */
#include "engine/IrPreparer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

namespace quolt::mirova::engine {

// Both ears of one prepared IR.
struct IrPreparer::Spectra {
    px_prepared_ir* left = nullptr;
    px_prepared_ir* right = nullptr;

    Spectra() = default;
    Spectra(const Spectra&) = delete;
    Spectra& operator=(const Spectra&) = delete;
    ~Spectra()
    {
        px_prepared_ir_destroy(left);
        px_prepared_ir_destroy(right);
    }
};

namespace {

// An IR's samples are identified by their address within the data of one id;
// ids are never reused, so a key never names other samples.
struct SpectraKey {
    std::uint64_t dataId;
    const float* left;
    const float* right;
    std::size_t length;
    int blockSize;
    int capacity;
    int mode;

    bool operator<(const SpectraKey& o) const
    {
        // Lexicographic over all seven fields, so the map treats two keys as one only when every
        // field matches.
        return std::tie(dataId, left, right, length, blockSize, capacity, mode) <
               std::tie(o.dataId, o.left, o.right, o.length, o.blockSize, o.capacity, o.mode);
    }
};

// Spectra that some living preparer holds, by key. Preparers built at the same
// time may both transform an IR; the one that publishes second takes over the
// first one's spectra and drops its own.
template <class Spectra>
class SharedSpectra {
public:
    std::shared_ptr<const Spectra> find(const SpectraKey& key)
    {
        std::lock_guard lock(mutex_);
        const auto it = spectra_.find(key);
        // An expired entry gives nullptr, so the caller transforms the IR itself.
        return it == spectra_.end() ? nullptr : it->second.lock();
    }

    std::shared_ptr<const Spectra> publish(const SpectraKey& key, std::shared_ptr<const Spectra> made)
    {
        std::lock_guard lock(mutex_);
        // Only publish prunes entries of destroyed preparers; find leaves them in the map.
        std::erase_if(spectra_, [](const auto& entry) { return entry.second.expired(); });
        auto& slot = spectra_[key];
        // When a living spectrum already holds the key, the caller's own copy is freed once made
        // goes out of scope, and both preparers share one.
        if (auto existing = slot.lock())
            return existing;
        slot = made;
        return made;
    }

private:
    std::mutex mutex_;
    std::map<SpectraKey, std::weak_ptr<const Spectra>> spectra_;
};

template <class Spectra>
SharedSpectra<Spectra>& sharedSpectra()
{
    // A function-local static, built once on first use; C++ makes that first construction
    // thread-safe.
    static SharedSpectra<Spectra> shared;
    return shared;
}

}  // namespace

IrPreparer::IrPreparer(int blockSize, const std::vector<Request>& requests, std::uint64_t dataId)
    : blockSize_(blockSize), dataId_(dataId)
{
    // Duplicates are judged by the left pointer alone, and the first request for a pointer wins:
    // requests A, B, A leave A, B.
    std::vector<Request> distinct;
    for (const Request& r : requests)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Request& d) { return d.left == r.left; }))
            distinct.push_back(r);
    count_ = distinct.size();
    std::vector<std::size_t> byPointer(count_);
    std::iota(byPointer.begin(), byPointer.end(), std::size_t{0});
    std::sort(byPointer.begin(), byPointer.end(),
              [&](std::size_t a, std::size_t b) { return distinct[a].left < distinct[b].left; });
    // Example: distinct left pointers at addresses 30, 10, 20 give byPointer {1, 2, 0}, slots 10,
    // 20, 30 and order_ {2, 0, 1}, so the worker still starts with 30.
    slots_ = std::make_unique<Slot[]>(count_);
    order_.assign(count_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
        slots_[i].request = distinct[byPointer[i]];
        order_[byPointer[i]] = i;
    }
}

IrPreparer::~IrPreparer()
{
    // The worker returns at its next IR; join waits for the one in progress, so the slots outlive
    // it.
    stop_.store(true);
    if (worker_.joinable())
        worker_.join();
}

void IrPreparer::start()
{
    // No thread starts, and done_ is set so that waitUntilDone returns at once and isComing
    // reports false.
    if (count_ == 0) {
        done_.store(true);
        return;
    }
    worker_ = std::thread([this] { run(); });
}

void IrPreparer::run() noexcept
{
    for (std::size_t index : order_) {
        // A stopped worker leaves done_ false.
        if (stop_.load(std::memory_order_relaxed))
            return;
        Slot& slot = slots_[index];
        const Request& r = slot.request;
        try {
            const SpectraKey key{dataId_, r.left, r.right, r.length, blockSize_, r.capacity, r.mode};
            std::shared_ptr<const Spectra> spectra = dataId_ != 0 ? sharedSpectra<Spectra>().find(key) : nullptr;
            if (spectra == nullptr) {
                auto made = std::make_shared<Spectra>();
                made->left = px_prepared_ir_create(blockSize_, r.capacity, r.mode, r.left, r.length);
                made->right = px_prepared_ir_create(blockSize_, r.capacity, r.mode, r.right, r.length);
                // ready stays false, and whichever half was created is freed with made.
                if (made->left == nullptr || made->right == nullptr)
                    continue;  // stays unprepared: rotations hand the samples over
                spectra = dataId_ != 0 ? sharedSpectra<Spectra>().publish(key, std::move(made)) : std::move(made);
            }
            // spectra is written before the release store, so find reads it only after its acquire
            // load sees ready.
            slot.spectra = std::move(spectra);
            slot.ready.store(true, std::memory_order_release);
        } catch (...) {
            // Out of memory: this IR stays unprepared.
        }
    }
    done_.store(true, std::memory_order_release);
}

const IrPreparer::Slot* IrPreparer::slotOf(const float* left) const noexcept
{
    const Slot* begin = slots_.get();
    const Slot* end = begin + count_;
    // lower_bound depends on the slots being sorted by left pointer, as the constructor arranges.
    const Slot* it = std::lower_bound(begin, end, left, [](const Slot& s, const float* d) { return s.request.left < d; });
    return it == end || it->request.left != left ? nullptr : it;
}

bool IrPreparer::find(const float* left, const px_prepared_ir*& l, const px_prepared_ir*& r) const noexcept
{
    const Slot* slot = slotOf(left);
    if (slot == nullptr || !slot->ready.load(std::memory_order_acquire))
        return false;
    // On false, l and r are left untouched.
    l = slot->spectra->left;
    r = slot->spectra->right;
    return true;
}

bool IrPreparer::isComing(const float* left) const noexcept
{
    const Slot* slot = slotOf(left);
    // A slot the finished worker left unready (it ran out of memory) never comes.
    return slot != nullptr && !slot->ready.load(std::memory_order_acquire) && !done_.load(std::memory_order_acquire);
}

bool IrPreparer::waitUntilDone(std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // Polls every 2 ms instead of waiting on a condition.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quolt::mirova::engine
