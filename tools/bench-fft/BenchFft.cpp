// The FFT layer (packing, factor 2, split layout) against plain FFTW r2c/c2r of the same size,
// measured in the same run. Prints each pair's time ratio after the Google Benchmark table.

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "pexa/fft/ComplexBuffer.h"
#include "pexa/fft/Fft.h"

using namespace quolt::pexa::fft;

namespace {

// Uses a fixed seed, so every call returns the same values, uniform in [-1, 1]. The layer and
// plain FFTW benchmarks therefore transform identical input.
std::vector<float> signal(std::size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

// Allocates through FFTW's aligned allocator with two spare floats past the signal, which are left
// uninitialised. The caller must release the buffer with fftwf_free.
float* alignedCopy(const std::vector<float>& x)
{
    auto* p = fftwf_alloc_real(x.size() + 2);
    std::copy(x.begin(), x.end(), p);
    return p;
}

void layerForward(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    ForwardFft fft(n);
    float* in = alignedCopy(signal(n));
    ComplexBuffer out(n / 2);
    for (auto _ : state) {
        fft.process(in, out.data());
        benchmark::DoNotOptimize(out.real());
    }
    fftwf_free(in);
}

void layerInverse(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    ForwardFft forward(n);
    InverseFft fft(n);
    float* x = alignedCopy(signal(n));
    ComplexBuffer spectrum(n / 2);
    // The spectrum is computed once, outside the timed loop, so only the inverse is measured. x is
    // then reused as the inverse's output on every iteration.
    forward.process(x, spectrum.data());
    for (auto _ : state) {
        fft.process(spectrum.data(), x);
        benchmark::DoNotOptimize(x);
    }
    fftwf_free(x);
}

void plainForward(benchmark::State& state, unsigned flags)
{
    const auto n = static_cast<int>(state.range(0));
    float* in = alignedCopy(signal(n));
    auto* out = fftwf_alloc_complex(n / 2 + 1);
    // FFTW_MEASURE planning overwrites the arrays it is given. FFTW_PRESERVE_INPUT keeps execution
    // from touching in, so one refill after planning is enough.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, flags | FFTW_PRESERVE_INPUT);
    // Restores the signal that planning may have overwritten.
    std::copy_n(signal(n).begin(), n, in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void plainInverse(benchmark::State& state, unsigned flags)
{
    const auto n = static_cast<int>(state.range(0));
    float* out = fftwf_alloc_real(n);
    auto* in = fftwf_alloc_complex(n / 2 + 1);
    auto* work = fftwf_alloc_complex(n / 2 + 1);
    // The plan targets work rather than in. Both the measuring planner and FFTW_DESTROY_INPUT
    // clobber only the scratch copy, and in stays the reference spectrum.
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, work, out, flags | FFTW_DESTROY_INPUT);
    // Imaginary parts are zero at DC and Nyquist (k = 0 and k = n / 2), as in the spectrum of a
    // real signal.
    for (int k = 0; k <= n / 2; ++k) {
        in[k][0] = 1.0f / (k + 1);
        in[k][1] = k == 0 || k == n / 2 ? 0.0f : 0.5f / (k + 1);
    }
    for (auto _ : state) {
        // c2r destroys its input: the copy is part of any real use of it.
        std::copy_n(&in[0][0], n + 2, &work[0][0]);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(work);
    fftwf_free(out);
}

// Prints the usual console table, then keeps each iteration run's adjusted CPU time under its full
// name, such as "layer_forward/1024". Aggregate rows are skipped, and a repeated name keeps only
// its last run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes{128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
    for (int n : sizes) {
        benchmark::RegisterBenchmark("layer_forward", layerForward)->Arg(n);
        benchmark::RegisterBenchmark("fftw_r2c_estimate", plainForward, FFTW_ESTIMATE)->Arg(n);
        benchmark::RegisterBenchmark("fftw_r2c_measure", plainForward, FFTW_MEASURE)->Arg(n);
        benchmark::RegisterBenchmark("layer_inverse", layerInverse)->Arg(n);
        benchmark::RegisterBenchmark("fftw_c2r_estimate", plainInverse, FFTW_ESTIMATE)->Arg(n);
        benchmark::RegisterBenchmark("fftw_c2r_measure", plainInverse, FFTW_MEASURE)->Arg(n);
    }
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Yields 0.0 for a benchmark that did not run, for example one excluded by a filter.
    auto t = [&](const char* name, int n) {
        auto it = reporter.times.find(std::string(name) + "/" + std::to_string(n));
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("\nFFT layer time / plain FFTW time, same run (forward = r2c, inverse = c2r)\n");
    std::printf("%8s %18s %18s %18s %18s\n", "size", "fwd/estimate", "fwd/measure", "inv/estimate", "inv/measure");
    for (int n : sizes) {
        // Gives 0.0 when the FFTW time is missing. A value below 1 means the layer was faster: 2.0
        // against 4.0 prints 0.50.
        auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
        std::printf("%8d %18.2f %18.2f %18.2f %18.2f\n", n, ratio(t("layer_forward", n), t("fftw_r2c_estimate", n)),
                    ratio(t("layer_forward", n), t("fftw_r2c_measure", n)),
                    ratio(t("layer_inverse", n), t("fftw_c2r_estimate", n)),
                    ratio(t("layer_inverse", n), t("fftw_c2r_measure", n)));
    }
    benchmark::Shutdown();
    return 0;
}
