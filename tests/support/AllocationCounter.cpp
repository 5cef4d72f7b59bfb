/*
 * Interposes the C allocation functions and replaces every global operator new and delete, so that
 * each allocation made by a thread whose thread-local flag is armed adds one to that thread's
 * counter before it is forwarded to the allocator found next with dlsym(RTLD_NEXT). The first call
 * resolves all seven functions at once. While that lookup runs, calls come back from inside dlsym
 * and are served, uncounted, from a static buffer whose blocks are never released. The operator
 * new forms allocate through the malloc and aligned_alloc defined here, so each counts exactly
 * once. CountAllocations reads the counter at construction, arms the thread, and restores the
 * earlier flag when it is destroyed.
 */
#include "tests/support/AllocationCounter.h"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The C allocation functions below replace the C library's in this program. They run before the
// sanitizers' runtimes are told about this program's threads and inside dlsym, so they are not
// instrumented, and the thread state they read is initial-exec TLS, which never allocates.
#define VESKA_ALLOCATOR_HOOK __attribute__((no_sanitize("address", "thread", "undefined")))
#define VESKA_THREAD_STATE thread_local __attribute__((tls_model("initial-exec")))

namespace {

// Set only by CountAllocations; releases and unarmed threads never reach the counter.
VESKA_THREAD_STATE bool armed = false;
// A running total per thread that is never reset; each scope subtracts its starting value. For
// example, an outer scope starts at 5, an inner one at 8, and two more allocations follow: the
// inner scope reports 2 and the outer scope reports 5.
VESKA_THREAD_STATE std::size_t counted = 0;

// Callers reach this only after ready() has returned true, so the lookup's own allocations are
// never counted.
VESKA_ALLOCATOR_HOOK inline void noteAllocation()
{
    if (armed)
        ++counted;
}

// The allocator this program would use without the counter, looked up once, on the first call.
struct Allocator {
    // Each field holds the function of the same name found after this program in the lookup order.
    void* (*malloc)(std::size_t);
    void* (*calloc)(std::size_t, std::size_t);
    void* (*realloc)(void*, std::size_t);
    void (*free)(void*);
    void* (*alignedAlloc)(std::size_t, std::size_t);
    int (*posixMemalign)(void**, std::size_t, std::size_t);
    void* (*memalign)(std::size_t, std::size_t);
};
// Filled in whole by ready(). Until resolved is true these pointers are null and must not be
// called.
Allocator next{};
bool resolved = false;
// Set while ready() is inside dlsym, so a nested call can tell that it came from the lookup.
bool resolving = false;

// dlsym may allocate while the lookup runs; those few blocks come from here and are never
// released. Each block is preceded by its size, for realloc.
constexpr std::size_t kBootstrapBytes = 16384;
// The 64-byte alignment lets the rounding in bootstrapAllocate meet any alignment up to 64 from
// the buffer's start.
alignas(64) unsigned char bootstrap[kBootstrapBytes];
// The offset just past the last block handed out; it only grows.
std::size_t bootstrapUsed = 0;

// Lets free and realloc recognise blocks that must never be passed to the next allocator.
VESKA_ALLOCATOR_HOOK bool isBootstrap(const void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(bootstrap);
    return address >= base && address < base + kBootstrapBytes;
}

VESKA_ALLOCATOR_HOOK void* bootstrapAllocate(std::size_t size, std::size_t alignment)
{
    alignment = std::max<std::size_t>(alignment, alignof(std::max_align_t));
    const auto base = reinterpret_cast<std::uintptr_t>(bootstrap);
    // Rounds up past the last block plus one size word, using a mask that assumes a power-of-two
    // alignment. With an alignment of 16 and an empty buffer, base+8 rounds to base+16, and the
    // size word fills base+8 to base+16. After 100 bytes, the offset is 116, and the next block
    // starts at base+128.
    const std::uintptr_t start = (base + bootstrapUsed + sizeof(std::size_t) + alignment - 1) & ~(alignment - 1);
    if (start + size > base + kBootstrapBytes)
        return nullptr;
    // This is the size word that realloc later reads to know how many bytes to copy.
    reinterpret_cast<std::size_t*>(start)[-1] = size;
    bootstrapUsed = start + size - base;
    return reinterpret_cast<void*>(start);
}

template <typename Function>
VESKA_ALLOCATOR_HOOK Function lookUp(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    // Without the function, the hook has nowhere to forward, so the process stops.
    if (found == nullptr)
        std::abort();
    return reinterpret_cast<Function>(found);
}

// False while the lookup runs, that is for a call made from inside dlsym.
VESKA_ALLOCATOR_HOOK bool ready()
{
    if (resolved)
        return true;
    if (resolving)
        return false;
    resolving = true;
    // Fills a local copy first, so next changes only once every lookup has succeeded.
    Allocator found;
    found.malloc = lookUp<decltype(found.malloc)>("malloc");
    found.calloc = lookUp<decltype(found.calloc)>("calloc");
    found.realloc = lookUp<decltype(found.realloc)>("realloc");
    found.free = lookUp<decltype(found.free)>("free");
    found.alignedAlloc = lookUp<decltype(found.alignedAlloc)>("aligned_alloc");
    found.posixMemalign = lookUp<decltype(found.posixMemalign)>("posix_memalign");
    found.memalign = lookUp<decltype(found.memalign)>("memalign");
    next = found;
    resolved = true;
    resolving = false;
    return true;
}

void* allocate(std::size_t size)
{
    // A request of zero bytes asks for one, so that each new returns a distinct non-null pointer.
    // On failure it throws, as the throwing forms of new must.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    const auto a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    // The size is rounded up to a multiple of the alignment, as aligned_alloc takes. A request of
    // 10 bytes at an alignment of 16 becomes (10+15)/16*16 = 16 bytes; a request of 0 bytes also
    // becomes 16.
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

}  // namespace

extern "C" {

VESKA_ALLOCATOR_HOOK void* malloc(std::size_t size) noexcept
{
    if (!ready())
        return bootstrapAllocate(size, 0);
    noteAllocation();
    return next.malloc(size);
}

VESKA_ALLOCATOR_HOOK void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (!ready()) {
        // This check catches a count times size that would wrap; calloc then returns null rather
        // than a block that is too small.
        if (size != 0 && count > SIZE_MAX / size)
            return nullptr;
        return bootstrapAllocate(count * size, 0);  // the buffer is zero and never reused
    }
    noteAllocation();
    return next.calloc(count, size);
}

VESKA_ALLOCATOR_HOOK void* realloc(void* p, std::size_t size) noexcept
{
    // A block from the buffer cannot go to the next realloc, so it is moved instead. The new block
    // comes from malloc once the lookup is done, and that malloc counts. The copy takes whichever
    // is smaller, the new size or the stored size word. The old block stays in the buffer.
    if (!ready() || isBootstrap(p)) {
        void* moved = ready() ? malloc(size) : bootstrapAllocate(size, 0);
        if (moved != nullptr && p != nullptr)
            std::memcpy(moved, p, std::min(size, static_cast<const std::size_t*>(p)[-1]));
        return moved;
    }
    noteAllocation();
    // Each realloc that reaches the next allocator counts as one allocation, whether it grows,
    // shrinks or moves the block.
    return next.realloc(p, size);
}

VESKA_ALLOCATOR_HOOK void free(void* p) noexcept
{
    // Blocks from the buffer are never reclaimed.
    if (p == nullptr || isBootstrap(p))
        return;
    if (ready())
        next.free(p);
}

VESKA_ALLOCATOR_HOOK void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    if (!ready())
        return bootstrapAllocate(size, alignment);
    noteAllocation();
    return next.alignedAlloc(alignment, size);
}

VESKA_ALLOCATOR_HOOK int posix_memalign(void** p, std::size_t alignment, std::size_t size) noexcept
{
    if (!ready()) {
        *p = bootstrapAllocate(size, alignment);
        // The buffer being full maps to ENOMEM, as posix_memalign reports a failure.
        return *p != nullptr ? 0 : ENOMEM;
    }
    noteAllocation();
    return next.posixMemalign(p, alignment, size);
}

VESKA_ALLOCATOR_HOOK void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    if (!ready())
        return bootstrapAllocate(size, alignment);
    noteAllocation();
    return next.memalign(alignment, size);
}

}  // extern "C"

// Every form of the global operator new allocates through the functions above, which count.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms return the null that malloc gives on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        // This catches the bad_alloc from allocateAligned and turns it into the null that the
        // nothrow form returns.
        return allocateAligned(size, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& tag) noexcept
{
    return operator new(size, a, tag);
}
// Every form releases with free, whatever size or alignment it is given, because each new form got
// its memory from malloc or aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace quolt::mirova::test {

// The counter is read before the thread is armed, and the earlier flag is kept so that nested
// scopes can restore it.
CountAllocations::CountAllocations() : start_(counted), wasArmed_(armed)
{
    armed = true;
}

CountAllocations::~CountAllocations()
{
    // This restores the earlier flag rather than clearing it, so an outer scope stays armed after
    // an inner one ends.
    armed = wasArmed_;
}

std::size_t CountAllocations::count() const
{
    // The counter is per thread, so the difference holds only on the thread that built the scope.
    return counted - start_;
}

}  // namespace quolt::mirova::test
