#include "engine/IrPreparer.h"

#include <algorithm>
#include <numeric>

namespace quolt::mirova::engine {

IrPreparer::IrPreparer(int blockSize, const std::vector<Request>& requests) : blockSize_(blockSize)
{
    std::vector<Request> distinct;
    for (const Request& r : requests)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Request& d) { return d.left == r.left; }))
            distinct.push_back(r);
    count_ = distinct.size();
    std::vector<std::size_t> byPointer(count_);
    std::iota(byPointer.begin(), byPointer.end(), std::size_t{0});
    std::sort(byPointer.begin(), byPointer.end(),
              [&](std::size_t a, std::size_t b) { return distinct[a].left < distinct[b].left; });
    slots_ = std::make_unique<Slot[]>(count_);
    order_.assign(count_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
        slots_[i].request = distinct[byPointer[i]];
        order_[byPointer[i]] = i;
    }
}

IrPreparer::~IrPreparer()
{
    stop_.store(true);
    if (worker_.joinable())
        worker_.join();
    for (std::size_t i = 0; i < count_; ++i) {
        px_prepared_ir_destroy(slots_[i].left);
        px_prepared_ir_destroy(slots_[i].right);
    }
}

void IrPreparer::start()
{
    if (count_ == 0) {
        done_.store(true);
        return;
    }
    worker_ = std::thread([this] { run(); });
}

void IrPreparer::run() noexcept
{
    for (std::size_t index : order_) {
        if (stop_.load(std::memory_order_relaxed))
            return;
        Slot& slot = slots_[index];
        const Request& r = slot.request;
        slot.left = px_prepared_ir_create(blockSize_, r.capacity, r.left, r.length);
        slot.right = px_prepared_ir_create(blockSize_, r.capacity, r.right, r.length);
        if (slot.left != nullptr && slot.right != nullptr)
            slot.ready.store(true, std::memory_order_release);
    }
    done_.store(true, std::memory_order_release);
}

bool IrPreparer::find(const float* left, const px_prepared_ir*& l, const px_prepared_ir*& r) const noexcept
{
    const Slot* begin = slots_.get();
    const Slot* end = begin + count_;
    const Slot* it = std::lower_bound(begin, end, left, [](const Slot& s, const float* d) { return s.request.left < d; });
    if (it == end || it->request.left != left || !it->ready.load(std::memory_order_acquire))
        return false;
    l = it->left;
    r = it->right;
    return true;
}

bool IrPreparer::waitUntilDone(std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quolt::mirova::engine
