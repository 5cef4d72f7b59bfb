/*
 * Tests the FFT wrappers and spectral helpers against double-precision direct DFTs and convolution
 * sums. The real transforms are checked for their packing, their factor-2 and 2N gains, their
 * round trip with getFftAttenuation, and their handling of unaligned caller arrays. A forward
 * transform, a spectral product and an inverse transform must give the circular convolution once
 * scaled by getConvolutionAttenuation. The remaining tests cover every available
 * multiply-accumulate kernel over a set of shapes, the decimated sub-FFTs on one slice, the
 * absence of heap allocation while processing, and ComplexBuffer's allocation failure and memory
 * layout.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pexa/fft/ComplexMath.h"
#include "pexa/fft/Fft.h"
#include "tests/support/AllocationCounter.h"

using namespace quolt::pexa::fft;

namespace {

// Fixed-seed uniform values in [-1, 1), so every failure is reproducible.
std::vector<float> randomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

// Direct O(n^2) DFT in double precision with no normalisation. A sign of -1 gives the forward
// transform and +1 the inverse.
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>>& x, double sign)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            out[k] += x[i] * std::polar(1.0, sign * 2.0 * M_PI * double(k * i % n) / double(n));
    return out;
}

// Wraps the vector's storage as a Channel of its full length.
Channel view(std::vector<float>& v)
{
    return Channel(v.data(), v.size());
}

} // namespace

// A unit impulse has X[k] = 1 in every bin. The packing doubles each bin and puts 2 * X[4] = 2
// into the imaginary part of bin 0. The 2N gain of the round trip then gives 16 at sample 0.
TEST(ForwardFft, UnitImpulseOfSizeEightGivesTwoInEveryBinAndInverseGivesSixteen)
{
    std::vector<float> impulse{1, 0, 0, 0, 0, 0, 0, 0};
    ComplexBuffer spectrum(4);
    ForwardFft(8).process(view(impulse), spectrum);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(spectrum.getRealAt(k), 2.0f) << k;
        EXPECT_FLOAT_EQ(spectrum.getImagAt(k), k == 0 ? 2.0f : 0.0f) << k;
    }
    std::vector<float> back(8);
    InverseFft(8).process(spectrum, view(back));
    EXPECT_FLOAT_EQ(back[0], 16.0f);
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_NEAR(back[i], 0.0f, 1e-6f);
}

// The packing: DC and Nyquist share bin 0, every value carries the factor 2. Sizes from 64 on
// take the vector path of the half-size transform's last step, the smaller ones the scalar path.
TEST(ForwardFft, PacksTwiceTheSpectrumWithNyquistInBinZero)
{
    for (std::size_t n : {2u, 4u, 16u, 64u, 512u, 4096u}) {
        auto x = randomSignal(n, 7);
        ComplexBuffer spectrum(n / 2);
        ForwardFft(n).process(view(x), spectrum);
        std::vector<std::complex<double>> xc(x.begin(), x.end());
        const auto ref = dft(xc, -1.0);
        // The tolerance grows with n because float error accumulates over a length-n sum; at n =
        // 4096 it is about 0.041.
        const double tol = 1e-5 * n;
        EXPECT_NEAR(spectrum.getRealAt(0), 2 * ref[0].real(), tol) << n;
        // X[n/2] of a real signal is real, so only its real part is compared, against the
        // imaginary part of bin 0.
        EXPECT_NEAR(spectrum.getImagAt(0), 2 * ref[n / 2].real(), tol) << n;
        for (std::size_t k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(spectrum.getRealAt(k), 2 * ref[k].real(), tol) << n << " bin " << k;
            ASSERT_NEAR(spectrum.getImagAt(k), 2 * ref[k].imag(), tol) << n << " bin " << k;
        }
    }
}

TEST(InverseFft, ForwardThenInverseScaledByFftAttenuationReturnsTheSignal)
{
    // With the round-trip gain of 2N, the check y[i] * getFftAttenuation(n) ≈ x[i] pins the
    // attenuation at 1/(2n), for example 1/64 for n = 32.
    for (std::size_t n : {2u, 4u, 32u, 64u, 2048u}) {
        auto x = randomSignal(n, 3);
        ComplexBuffer spectrum(n / 2);
        ForwardFft(n).process(view(x), spectrum);
        std::vector<float> y(n);
        InverseFft(n).process(spectrum, view(y));
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(y[i] * getFftAttenuation(n), x[i], 1e-5f) << n << " sample " << i;
    }
}

// Unaligned caller arrays take the copying path and must give the same result.
TEST(InverseFft, UnalignedCallerArraysGiveTheSameResult)
{
    const std::size_t n = 256;
    // The spare float lets the test pass data() + 1, an array starting one float past the
    // allocation, as the unaligned case for both the input and the output.
    std::vector<float> storage(n + 1), out(n + 1);
    auto x = randomSignal(n, 11);
    std::copy(x.begin(), x.end(), storage.begin() + 1);
    ComplexBuffer aligned(n / 2), shifted(n / 2);
    ForwardFft forward(n);
    forward.process(view(x), aligned);
    forward.process(Channel(storage.data() + 1, n), shifted);
    for (std::size_t k = 0; k < n / 2; ++k)
        ASSERT_EQ(aligned.getRealAt(k), shifted.getRealAt(k));
    InverseFft(n).process(aligned, Channel(out.data() + 1, n));
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(out[i + 1] * getFftAttenuation(n), x[i], 1e-5f);
}

TEST(ConvolutionAttenuation, ForwardProductInverseGivesTheCircularConvolution)
{
    for (std::size_t n : {8u, 128u, 1024u}) {
        auto x = randomSignal(n, 1);
        auto h = randomSignal(n, 2);
        ForwardFft forward(n);
        ComplexBuffer xs(n / 2), hs(n / 2), acc(n / 2);
        forward.process(view(x), xs);
        forward.process(view(h), hs);
        // Multiplies the two packed spectra over all n/2 bins into acc.
        // getConvolutionAttenuation(n) must undo the gain of the two forward transforms, the
        // product and the inverse transform, as the direct sum below checks.
        multiplyAccumulateWithNyquist(xs, hs, acc, n / 2);
        std::vector<float> y(n);
        InverseFft(n).process(acc, view(y));
        for (std::size_t i = 0; i < n; ++i) {
            double expected = 0;
            for (std::size_t j = 0; j < n; ++j)
                expected += double(x[j]) * h[(i + n - j) % n];
            // The tolerance grows as sqrt(n), following the error of an n-term sum of
            // random-signed products.
            ASSERT_NEAR(y[i] * getConvolutionAttenuation(n), expected, 1e-4 * std::sqrt(double(n))) << n << " " << i;
        }
    }
}

TEST(MultiplyAccumulate, AddsComplexProductsOverTheGivenBinsOnly)
{
    const std::size_t n = 37; // odd length: vector body plus scalar rest
    ComplexBuffer a(n), b(n), acc(n);
    auto v = randomSignal(4 * n, 5);
    for (std::size_t k = 0; k < n; ++k) {
        a.setRealAt(k, v[k]);
        a.setImagAt(k, v[n + k]);
        b.setRealAt(k, v[2 * n + k]);
        b.setImagAt(k, v[3 * n + k]);
        acc.setRealAt(k, 1.0f);
    }
    // Count 30 from offset 3 changes bins 3..32 only. Every other bin must keep the 1 written into
    // acc's real part.
    multiplyAccumulate(a, b, acc, 30, 3);
    for (std::size_t k = 0; k < n; ++k) {
        const std::complex<float> expected =
            (k >= 3 && k < 33) ? std::complex<float>(1.0f) + std::complex<float>(a.getRealAt(k), a.getImagAt(k)) *
                                                              std::complex<float>(b.getRealAt(k), b.getImagAt(k))
                               : std::complex<float>(1.0f);
        EXPECT_NEAR(acc.getRealAt(k), expected.real(), 1e-6f) << k;
        EXPECT_NEAR(acc.getImagAt(k), expected.imag(), 1e-6f) << k;
    }
}

// Every kernel this processor runs (so the narrower fallbacks are checked too) against a
// double-precision sum, over term counts around the group size and bin ranges that end in each
// kind of step (two vectors, one vector, scalar rest), overwriting and accumulating.
TEST(MultiplyAccumulate, EveryAvailableKernelGivesTheSumOfProducts)
{
    using detail::MacKernel;
    const std::size_t size = 160;
    const std::size_t maxTerms = 5;
    std::vector<ComplexBuffer> xs, hs;
    for (std::size_t t = 0; t < maxTerms; ++t) {
        xs.emplace_back(size);
        hs.emplace_back(size);
        auto v = randomSignal(4 * size, static_cast<unsigned>(20 + t));
        for (std::size_t k = 0; k < size; ++k) {
            xs[t].setRealAt(k, v[k]);
            xs[t].setImagAt(k, v[size + k]);
            hs[t].setRealAt(k, v[2 * size + k]);
            hs[t].setImagAt(k, v[3 * size + k]);
        }
    }
    std::vector<SplitComplex> x, h;
    for (std::size_t t = 0; t < maxTerms; ++t) {
        x.push_back(xs[t].data());
        h.push_back(hs[t].data());
    }
    struct Shape {
        std::size_t terms, count, offset;
    };
    // Each shape is a term count, a bin count and a start offset. The counts 7, 8, 16, 24, 32, 65,
    // 128 and 157 end on different kinds of step, and the nonzero offsets start the range part-way
    // into a buffer.
    const Shape shapes[] = {{1, 7, 0}, {1, 8, 3}, {2, 16, 0}, {3, 24, 5}, {2, 32, 16}, {5, 65, 1}, {4, 128, 32}, {5, 157, 3}};
    for (MacKernel kernel : {MacKernel::Scalar, MacKernel::Sse, MacKernel::Avx2, MacKernel::Avx512}) {
        // Kernels this processor cannot run are skipped. The narrower kernels, which are always
        // tried when available, are checked as fallbacks.
        if (!detail::isAvailable(kernel))
            continue;
        for (const Shape& shape : shapes)
            for (bool zero : {true, false}) {
                // acc starts at 0.5 - 0.25j in every bin, so both the overwrite and the accumulate
                // modes, and any stray write outside the range, are visible.
                ComplexBuffer acc(size);
                for (std::size_t k = 0; k < size; ++k) {
                    acc.setRealAt(k, 0.5f);
                    acc.setImagAt(k, -0.25f);
                }
                detail::multiplyTermsWith(kernel, acc.data(), x.data(), h.data(), shape.terms, shape.count,
                                          shape.offset, zero);
                for (std::size_t k = 0; k < size; ++k) {
                    std::complex<double> expected(0.5, -0.25);
                    const bool inside = k >= shape.offset && k < shape.offset + shape.count;
                    // With zero set, bins inside the range start from 0 before the products are
                    // summed. Bins outside keep 0.5 - 0.25j in both modes.
                    if (inside && zero)
                        expected = 0.0;
                    for (std::size_t t = 0; inside && t < shape.terms; ++t)
                        expected += std::complex<double>(xs[t].getRealAt(k), xs[t].getImagAt(k))
                                    * std::complex<double>(hs[t].getRealAt(k), hs[t].getImagAt(k));
                    ASSERT_NEAR(acc.getRealAt(k), expected.real(), 1e-5)
                        << "kernel " << int(kernel) << " terms " << shape.terms << " count " << shape.count
                        << " zero " << zero << " bin " << k;
                    ASSERT_NEAR(acc.getImagAt(k), expected.imag(), 1e-5)
                        << "kernel " << int(kernel) << " terms " << shape.terms << " bin " << k;
                }
            }
    }
}

TEST(DecimatedFft, SubFftsAreUnscaledComplexTransformsOfTheirSlice)
{
    // Slice 2 of a 64-bin buffer in 4 parts covers bins 32..47.
    const std::size_t total = 64, parts = 4, s = 16;
    ComplexBuffer buffer(total);
    auto v = randomSignal(2 * total, 9);
    for (std::size_t i = 0; i < total; ++i) {
        buffer.setRealAt(i, v[i]);
        buffer.setImagAt(i, v[total + i]);
    }
    std::vector<std::complex<double>> slice(s);
    for (std::size_t i = 0; i < s; ++i)
        slice[i] = {buffer.getRealAt(2 * s + i), buffer.getImagAt(2 * s + i)};
    DecimatedForwardFft forward(total, parts);
    forward.process(buffer, 2);
    const auto ref = dft(slice, -1.0);
    for (std::size_t k = 0; k < s; ++k) {
        EXPECT_NEAR(buffer.getRealAt(2 * s + k), ref[k].real(), 1e-4);
        EXPECT_NEAR(buffer.getImagAt(2 * s + k), ref[k].imag(), 1e-4);
    }
    // Slice 0 must be left untouched by the transform of slice 2.
    EXPECT_EQ(buffer.getRealAt(0), v[0]); // other slices untouched
    DecimatedInverseFft(total, parts).process(buffer, 2);
    for (std::size_t i = 0; i < s; ++i) {
        // The forward-then-inverse round trip on a slice scales it by exactly the slice size, here
        // 16.
        EXPECT_NEAR(buffer.getRealAt(2 * s + i), s * slice[i].real(), 1e-4);
        EXPECT_NEAR(buffer.getImagAt(2 * s + i), s * slice[i].imag(), 1e-4);
    }
}

TEST(FftProcessing, DoesNotAllocate)
{
    const std::size_t n = 1024;
    ForwardFft forward(n);
    InverseFft inverse(n);
    DecimatedForwardFft decimatedForward(n, 4);
    DecimatedInverseFft decimatedInverse(n, 4);
    auto x = randomSignal(n, 4);
    ComplexBuffer spectrum(n / 2), big(n), acc(n / 2);
    // Counts global operator new calls across one pass of every processing call. Any allocation on
    // these paths fails the test.
    const auto allocations = quolt::mirova::test::countAllocations([&] {
        forward.process(view(x), spectrum);
        multiplyAccumulateWithNyquist(spectrum, spectrum, acc, n / 2);
        inverse.process(acc, view(x));
        decimatedForward.process(big);
        decimatedInverse.process(big, 1);
    });
    EXPECT_EQ(allocations, 0u);
}

TEST(ComplexBuffer, FailedAllocationReportsTheErrorNumber)
{
    try {
        // 2^50 bins at 8 bytes each asks for 8 PiB, which must fail and surface as
        // std::runtime_error.
        ComplexBuffer huge(std::size_t{1} << 50);
        FAIL() << "allocation of 8 PiB succeeded";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        const std::string number = std::to_string(ENOMEM);
        // The message must end in the decimal value of ENOMEM. std::min keeps substr within range
        // if the message is shorter than that number.
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), number.size())), number) << message;
    }
}

TEST(ComplexBufferArray, LaysOutAllRealPartsBeforeAllImaginaryParts)
{
    // Three spectra of 8 bins each: the real parts sit at offsets 0, 8 and 16, and all the
    // imaginary parts follow them at 24, 32 and 40.
    ComplexBufferArray array(3, 8);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[1].real(), array[0].real() + 8);
    EXPECT_EQ(array[0].imag(), array[0].real() + 3 * 8);
    EXPECT_EQ(array[2].imag(), array[0].real() + 5 * 8);
    // The first real part must lie on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array[0].real()) % 16, 0u);
    for (const auto& spectrum : array)
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(spectrum.getRealAt(k) + spectrum.getImagAt(k), 0.0f);
}
