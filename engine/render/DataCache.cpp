#include "engine/render/DataCache.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>

namespace {

std::atomic<uint64_t> readCount{0};
std::atomic<uint64_t> liveCount{0};
std::atomic<uint64_t> nextId{1};

// What a file looked like when it was examined; a copy read after that serves
// only while the file still looks the same.
struct Stamp {
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
};

struct FileState {
    std::string canonicalPath;
    Stamp stamp;
};

// Nothing when the file cannot be examined (missing, no access): it is then
// read uncached and reports its own result.
std::optional<FileState> examine(const char* path) noexcept
{
    if (path == nullptr)
        return std::nullopt;
    try {
        std::error_code ec;
        const auto canonical = std::filesystem::canonical(path, ec);
        if (ec)
            return std::nullopt;
        const auto modified = std::filesystem::last_write_time(canonical, ec);
        if (ec)
            return std::nullopt;
        const auto size = std::filesystem::file_size(canonical, ec);
        if (ec)
            return std::nullopt;
        return FileState{canonical.string(), {modified, size}};
    } catch (...) {
        return std::nullopt;
    }
}

// One record read from a file, released with its destroy function. A copy
// that enters the cache gets an id and counts as live.
template <class Record, void (*Destroy)(Record*)>
struct Copy {
    explicit Copy(Record* r) : record(r) {}
    ~Copy()
    {
        Destroy(record);
        if (id != 0)
            liveCount.fetch_sub(1);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void enter() noexcept
    {
        id = nextId.fetch_add(1);
        liveCount.fetch_add(1);
    }

    Record* record;
    uint64_t id = 0;
};

// Weak copies by key. The map lock is held only to find a key's slot; the
// slot's own lock is held across the read, so that concurrent acquires of one
// key wait for a single read while other keys proceed.
template <class CopyType>
class Cache {
public:
    // read() makes a copy; usable(copy) tells whether it may be cached.
    template <class Read, class Usable>
    std::shared_ptr<const CopyType> acquire(const std::string& key, const Stamp& stamp, Read read, Usable usable)
    {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(mutex_);
            dropExpired();
            auto& found = slots_[key];
            if (found == nullptr)
                found = std::make_shared<Slot>();
            slot = found;
        }
        std::lock_guard lock(slot->mutex);
        if (auto copy = slot->copy.lock(); copy != nullptr && slot->stamp == stamp)
            return copy;
        slot->copy.reset();
        std::shared_ptr<CopyType> copy = read();
        if (!usable(*copy))
            return copy;  // not an entry: its id stays 0
        copy->enter();
        readCount.fetch_add(1);
        slot->copy = copy;
        slot->stamp = stamp;
        return copy;
    }

private:
    struct Slot {
        std::mutex mutex;
        Stamp stamp;
        std::weak_ptr<const CopyType> copy;
    };

    // Slots whose copy is gone; a slot that another acquire holds stays (its
    // holders took it under the map lock, so a count of one means none).
    void dropExpired()
    {
        for (auto it = slots_.begin(); it != slots_.end();) {
            Slot& s = *it->second;
            bool expired = false;
            if (it->second.use_count() == 1 && s.mutex.try_lock()) {
                expired = s.copy.expired();
                s.mutex.unlock();
            }
            it = expired ? slots_.erase(it) : std::next(it);
        }
    }

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Slot>> slots_;
};

using HrirCopy = Copy<HrirHandle, px_hrir_destroy>;
using PbrirCopy = Copy<AvailablePbrirBundle, px_available_pbrir_bundle_destroy>;
using HpcCopy = Copy<HpcIr, px_hpc_destroy>;

template <class CopyType>
Cache<CopyType>& cacheOf()
{
    static Cache<CopyType> cache;
    return cache;
}

// Reads through the cache when the file can be examined, else uncached. Only
// a successful read enters the cache. Null when memory runs out.
template <class Ref, class CopyType, class Make>
Ref* acquire(const char* path, const std::string& keyTail, Make make) noexcept
{
    try {
        auto read = [&] {
            auto copy = std::make_shared<CopyType>(nullptr);
            copy->record = make();
            return copy;
        };
        const auto usable = [](const CopyType& c) { return c.record->result == DatFileLoadResult::Ok; };
        const auto state = examine(path);
        if (!state)
            return new Ref{read()};
        return new Ref{cacheOf<CopyType>().acquire(state->canonicalPath + '\n' + keyTail, state->stamp, read, usable)};
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

struct px_shared_hrir {
    std::shared_ptr<const HrirCopy> copy;
};

struct px_shared_pbrir {
    std::shared_ptr<const PbrirCopy> copy;
};

struct px_shared_hpc {
    std::shared_ptr<const HpcCopy> copy;
};

extern "C" {

px_shared_hrir* px_shared_hrir_acquire(const char* path, const char* setName, int32_t sampleRate)
{
    const std::string tail = std::string(setName != nullptr ? setName : "") + '\n' + std::to_string(sampleRate);
    return acquire<px_shared_hrir, HrirCopy>(path, tail, [&] { return px_hrir_create(path, setName, sampleRate); });
}

void px_shared_hrir_release(px_shared_hrir* ref)
{
    delete ref;
}

const HrirHandle* px_shared_hrir_get(const px_shared_hrir* ref) noexcept
{
    return ref->copy->record;
}

uint64_t px_shared_hrir_id(const px_shared_hrir* ref) noexcept
{
    return ref->copy->id;
}

px_shared_pbrir* px_shared_pbrir_acquire(const char* path, int32_t sampleRate)
{
    return acquire<px_shared_pbrir, PbrirCopy>(path, std::to_string(sampleRate),
                                               [&] { return px_available_pbrir_bundle_create(path, sampleRate); });
}

void px_shared_pbrir_release(px_shared_pbrir* ref)
{
    delete ref;
}

const AvailablePbrirBundle* px_shared_pbrir_get(const px_shared_pbrir* ref) noexcept
{
    return ref->copy->record;
}

uint64_t px_shared_pbrir_id(const px_shared_pbrir* ref) noexcept
{
    return ref->copy->id;
}

px_shared_hpc* px_shared_hpc_acquire(const char* path, const char* modelName, FilterType type, int32_t sampleRate)
{
    const std::string tail = std::string(modelName != nullptr ? modelName : "") + '\n' +
                             std::to_string(static_cast<int>(type)) + '\n' + std::to_string(sampleRate);
    return acquire<px_shared_hpc, HpcCopy>(path, tail, [&] { return px_hpc_create(path, modelName, type, sampleRate); });
}

void px_shared_hpc_release(px_shared_hpc* ref)
{
    delete ref;
}

const HpcIr* px_shared_hpc_get(const px_shared_hpc* ref) noexcept
{
    return ref->copy->record;
}

px_data_cache_stats px_data_cache_get_stats(void)
{
    return {readCount.load(), liveCount.load()};
}

}  // extern "C"
