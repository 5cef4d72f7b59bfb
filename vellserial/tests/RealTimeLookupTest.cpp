// GCC cannot see that the replaced operator new below pairs with this free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "Fixtures.h"

#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<long> allocations{0};

}  // namespace

// Counts every plain allocation of the test executable (all replaceable forms, so that
// allocation and release always pair up).
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

using namespace fixtures;

TEST_F(DataDirTest, HeadRotationLookupsDoNotAllocate)
{
    w::savePbrirFile(smallPbrir(), file("48000_pbrir.dat"));
    w::saveHrirFile(hrirGrid(5), file("hrir.dat"));
    auto* bundle = px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), 48000);
    auto* hrir = px_hrir_create(file("hrir.dat").c_str(), "Quolt", 48000);
    ASSERT_EQ(DatFileLoadResult::Ok, bundle->result);
    ASSERT_EQ(DatFileLoadResult::Ok, hrir->result);

    const long before = allocations.load();
    long checksum = 0;
    for (int yaw = -180; yaw <= 180; yaw += 5)
    {
        const PbrirSpeaker position{30 - yaw, yaw / 4};
        const int key = yaw % 60 == 0 ? 30 : 45;  // 45 is missing: the failure path must not allocate either
        checksum += px_pbrir_create_from_position(bundle->pbrir, &position, PbrirPartType::Room, key).sampleCount;
        checksum += px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &position, key).value;
        checksum += px_pbrir_get_itd_from_id(bundle->pbrir, bundle->lfeId, key).value;
        checksum += px_pbrir_create_from_id(bundle->pbrir, 7, PbrirPartType::Direct, 0).result == DatFileLoadResult::IrNotFound;
        checksum += px_hrir_get(hrir->set, float(yaw) + 0.5f, float(yaw) / 3.f).sampleCount;
        checksum += px_hrir_get_itd(hrir->set, float(yaw), 10.f);
    }
    EXPECT_EQ(before, allocations.load());
    EXPECT_NE(0, checksum);

    px_hrir_destroy(hrir);
    px_available_pbrir_bundle_destroy(bundle);
}
