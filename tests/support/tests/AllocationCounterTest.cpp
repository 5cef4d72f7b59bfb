#include "tests/support/AllocationCounter.h"

#include "pexa/convolution/px_convolution.h"
#include "pexa/fft/ComplexBuffer.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

using quolt::mirova::test::CountAllocations;

namespace {

// Where planted blocks go, so that the compiler cannot drop an allocation it sees released.
void* volatile escaped = nullptr;

struct alignas(64) Aligned {
    float samples[16];
};

struct Way {
    const char* name;
    void* (*allocate)();
    void (*release)(void*);
};

void releaseWithFree(void* p)
{
    std::free(p);
}

const Way ways[] = {
    {"malloc", [] { return std::malloc(24); }, releaseWithFree},
    {"calloc", [] { return std::calloc(3, 8); }, releaseWithFree},
    {"realloc", [] { return std::realloc(nullptr, 24); }, releaseWithFree},
    {"aligned_alloc", [] { return std::aligned_alloc(64, 256); }, releaseWithFree},
    {"posix_memalign",
     [] {
         void* p = nullptr;
         return posix_memalign(&p, 64, 256) == 0 ? p : nullptr;
     },
     releaseWithFree},
    {"memalign", [] { return memalign(64, 256); }, releaseWithFree},
    {"new", [] { return static_cast<void*>(new int(1)); }, [](void* p) { delete static_cast<int*>(p); }},
    {"new[]", [] { return static_cast<void*>(new int[4]); }, [](void* p) { delete[] static_cast<int*>(p); }},
    {"nothrow new", [] { return static_cast<void*>(new (std::nothrow) int(1)); },
     [](void* p) { delete static_cast<int*>(p); }},
    {"aligned new", [] { return static_cast<void*>(new Aligned); }, [](void* p) { delete static_cast<Aligned*>(p); }},
    {"aligned new[]", [] { return static_cast<void*>(new Aligned[3]); },
     [](void* p) { delete[] static_cast<Aligned*>(p); }},
};

}  // namespace

TEST(AllocationCounter, CountsEveryWayOfAllocatingOnceAndNoRelease)
{
    for (const auto& way : ways) {
        CountAllocations counter;
        escaped = way.allocate();
        ASSERT_NE(escaped, nullptr) << way.name;
        EXPECT_EQ(counter.count(), 1u) << way.name;
        way.release(escaped);
        EXPECT_EQ(counter.count(), 1u) << way.name << " released";
    }
}

TEST(AllocationCounter, CountsOnlyTheArmedThread)
{
    std::atomic<int> stage{0};
    std::size_t ownCount = 0;
    // Started before the scope: creating a thread allocates on the creating thread.
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        CountAllocations counter;
        for (int i = 0; i < 100; ++i) {
            escaped = std::malloc(16);
            std::free(escaped);
            escaped = new int(i);
            delete static_cast<int*>(escaped);
        }
        ownCount = counter.count();
        stage.store(2);
    });
    std::size_t count = 0;
    {
        CountAllocations counter;
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        count = counter.count();
    }
    other.join();
    EXPECT_EQ(count, 0u);
    EXPECT_GE(ownCount, 200u);
}

TEST(AllocationCounter, ScopesNestAndDisarmOnlyWhenTheOutermostEnds)
{
    CountAllocations outer;
    const std::size_t inner = quolt::mirova::test::countAllocations([] { escaped = std::malloc(8); });
    std::free(escaped);
    escaped = std::malloc(8);
    std::free(escaped);
    EXPECT_EQ(inner, 1u);
    EXPECT_EQ(outer.count(), 2u);
}

// The FFT layer's buffers come from posix_memalign, which no operator new sees: a buffer made on
// the audio thread must still show. A convolution's processing allocates nothing.
TEST(AllocationCounter, SeesTheFftBuffersOfAConvolutionButNothingInItsProcessing)
{
    std::size_t buffer = 0;
    std::size_t creation = 0;
    std::size_t processing = 0;
    {
        CountAllocations counter;
        const quolt::pexa::fft::ComplexBuffer spectrum(1024);
        buffer = counter.count();
    }
    EXPECT_EQ(buffer, 1u);

    std::vector<float> ir(2000, 0.0f), in(64, 0.5f), out(64);
    ir[10] = 1.0f;
    px_convolution_handle convolution = nullptr;
    {
        CountAllocations counter;
        convolution = px_convolution_create(64, static_cast<int>(ir.size()), PX_CONVOLUTION_MODE_NON_UNIFORM_8);
        creation = counter.count();
    }
    ASSERT_NE(convolution, nullptr);
    {
        CountAllocations counter;
        px_convolution_set_ir(convolution, ir.data(), ir.size());
        for (int block = 0; block < 50; ++block)
            px_convolution_process(convolution, in.data(), out.data(), in.size());
        processing = counter.count();
    }
    px_convolution_destroy(convolution);
    EXPECT_GT(creation, 0u);
    EXPECT_EQ(processing, 0u);
    EXPECT_NEAR(out.back(), 0.5f, 1e-5f);  // a steady input through a delayed unit impulse
}
