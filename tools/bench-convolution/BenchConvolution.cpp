// CPU cost of the render engine's convolution workload (24 convolutions with 3456-sample IRs,
// 24 with 17856-sample IRs, 2 with 4944-sample IRs; 48 kHz; decaying-noise IRs from a fixed
// seed) through Manager (automatic mode), CrossfadedManager and zita-convolver, all in the
// same run, the process pinned to one core. Each benchmark iteration renders one second of
// audio, so the process CPU time per iteration is CPU-seconds per audio second; the least of the
// repetitions (seven in random order unless --benchmark_repetitions is given) is tabulated. Afterwards the
// load per callback over the cycles of the time-distributed tail (modes 2 and 3) is printed
// (--no-load-table leaves it out).

#include <sched.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include "pexa/convolution/ConvolutionFactory.h"
#include "pexa/convolution/CrossfadedManager.h"
#include "pexa/convolution/Manager.h"

using namespace quolt::pexa::convolution;

namespace {

constexpr int kSampleRate = 48000;
constexpr int kCrossfade = 48; // 1 ms

std::vector<int> workloadLengths()
{
    std::vector<int> lengths;
    lengths.insert(lengths.end(), 24, 3456);
    lengths.insert(lengths.end(), 24, 17856);
    lengths.insert(lengths.end(), 2, 4944);
    return lengths;
}

std::vector<float> decayingNoise(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = dist(rng) * std::exp(-6.9f * static_cast<float>(i) / static_cast<float>(n)) * 0.1f;
    return x;
}

const std::vector<std::vector<float>>& irs()
{
    static const std::vector<std::vector<float>> all = [] {
        std::mt19937 rng(2024);
        std::vector<std::vector<float>> result;
        for (int length : workloadLengths())
            result.push_back(decayingNoise(length, rng));
        return result;
    }();
    return all;
}

// One input block per convolution, refreshed from a noise table every call.
struct Input {
    explicit Input(int blockSize) : blockSize(blockSize), noise(kSampleRate + 8192)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (auto& v : noise)
            v = dist(rng);
    }
    const float* block(int convolution, int callIndex) const
    {
        const int offset = (callIndex * blockSize + convolution * 97) % kSampleRate;
        return noise.data() + offset;
    }
    int blockSize;
    std::vector<float> noise;
};

void setFlushToZero()
{
    _mm_setcsr(_mm_getcsr() | 0x8040u);
}

// Runs one second of audio a benchmark iteration through every convolver; convolvers share an
// input in groups of perInput (the two managers of a pair).
template <typename Convolver>
void runOneSecond(benchmark::State& state, std::vector<std::unique_ptr<Convolver>>& convolvers, int b,
                  std::size_t perInput = 1)
{
    Input input(b);
    std::vector<float> out(b);
    const int calls = kSampleRate / b;
    for (auto _ : state)
        for (int call = 0; call < calls; ++call)
            for (std::size_t c = 0; c < convolvers.size(); ++c) {
                convolvers[c]->process(Channel(const_cast<float*>(input.block(int(c / perInput), call)), b),
                                       Channel(out.data(), b));
                benchmark::DoNotOptimize(out.data());
            }
}

void ours(benchmark::State& state)
{
    setFlushToZero();
    const int b = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Manager>> managers;
    for (const auto& ir : irs()) {
        managers.push_back(std::make_unique<Manager>(b, static_cast<int>(ir.size()), Mode::Automatic,
                                                     std::make_shared<ConvolutionFactory>()));
        managers.back()->setIr(Channel(const_cast<float*>(ir.data()), ir.size()));
    }
    runOneSecond(state, managers, b);
}

void oursCrossfaded(benchmark::State& state)
{
    setFlushToZero();
    const int b = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CrossfadedManager>> managers;
    for (const auto& ir : irs()) {
        managers.push_back(
            std::make_unique<CrossfadedManager>(b, static_cast<int>(ir.size()), Mode::Automatic, kCrossfade));
        managers.back()->setIr(Channel(const_cast<float*>(ir.data()), ir.size()));
    }
    // The first call applies the pending IR (its transforms, as zita's impdata_create does before
    // its timing); one silent block keeps that out of the measurement.
    std::vector<float> silence(static_cast<std::size_t>(b), 0.0f), out(static_cast<std::size_t>(b));
    for (auto& manager : managers)
        manager->process(Channel(silence.data(), silence.size()), Channel(out.data(), out.size()));
    runOneSecond(state, managers, b);
}

// Two managers over a coupled factory that both process every block: the pair as it would run
// without CrossfadedManager's idle-manager shortcut (the saving it brings is the difference).
void fullPair(benchmark::State& state)
{
    setFlushToZero();
    const int b = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Manager>> managers;
    for (const auto& ir : irs()) {
        auto factory = std::make_shared<CoupledConvolutionFactory>(b, 2);
        for (int m = 0; m < 2; ++m) {
            managers.push_back(std::make_unique<Manager>(b, static_cast<int>(ir.size()), Mode::Automatic, factory));
            managers.back()->setIr(Channel(const_cast<float*>(ir.data()), ir.size()));
        }
    }
    runOneSecond(state, managers, b, 2);
}

void zita(benchmark::State& state)
{
    setFlushToZero(); // the worker threads take the floating-point mode of start_process()'s caller
    const int b = static_cast<int>(state.range(0));
    const int maxpart = static_cast<int>(state.range(1));
    const auto& all = irs();
    const int n = static_cast<int>(all.size());
    Convproc conv;
    conv.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    if (conv.configure(n, n, 17856, b, b, maxpart, 0.0f) != 0) {
        state.SkipWithError("zita configure failed");
        return;
    }
    for (int c = 0; c < n; ++c)
        conv.impdata_create(c, c, 1, const_cast<float*>(all[c].data()), 0, static_cast<int>(all[c].size()));
    if (conv.start_process(0, SCHED_OTHER) != 0) {
        state.SkipWithError("zita start_process failed");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // its threads start after the call returns
    Input input(b);
    const int calls = kSampleRate / b;
    for (auto _ : state)
        for (int call = 0; call < calls; ++call) {
            for (int c = 0; c < n; ++c)
                std::copy_n(input.block(c, call), b, conv.inpdata(c));
            conv.process(true);
            benchmark::DoNotOptimize(conv.outdata(0));
        }
    conv.stop_process();
    while (!conv.check_stop())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    conv.cleanup();
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                std::string name = run.benchmark_name();
                if (const auto suffix = name.find("/process_time"); suffix != std::string::npos)
                    name.erase(suffix);
                // Reported in the benchmark's unit (ms) per iteration of one audio second. The
                // least of the repetitions: the machine's other load only ever adds time.
                const double value = run.GetAdjustedCPUTime() * 1e-3;
                auto [it, inserted] = seconds.emplace(name, value);
                if (!inserted)
                    it->second = std::min(it->second, value);
            }
    }
    std::map<std::string, double> seconds;
};

// Per-callback time of 50 managers forced into one mode, over many cycles: the median of each
// position in the cycle against the median of all callbacks.
void printLoadPerCallback(int b, Mode mode)
{
    const int phases = mode == Mode::NonUniform8 ? 8 : 32;
    const int capacity = 17856;
    std::vector<std::unique_ptr<Manager>> managers;
    for (int c = 0; c < 50; ++c) {
        managers.push_back(std::make_unique<Manager>(b, capacity, mode, std::make_shared<ConvolutionFactory>()));
        const auto& ir = irs()[24 + c % 24];
        managers.back()->setIr(Channel(const_cast<float*>(ir.data()), ir.size()));
    }
    if (managers.front()->getMode() != mode) {
        std::printf("%6d %8d   (capacity too short for this mode)\n", b, static_cast<int>(mode));
        return;
    }
    Input input(b);
    std::vector<float> out(b);
    const int cycles = std::max(16, 64 * 8 / phases);
    std::vector<std::vector<double>> perPhase(phases);
    std::vector<double> all;
    for (int call = 0; call < (cycles + 2) * phases; ++call) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t c = 0; c < managers.size(); ++c)
            managers[c]->process(Channel(const_cast<float*>(input.block(int(c), call)), b), Channel(out.data(), b));
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        if (call >= 2 * phases) {
            perPhase[call % phases].push_back(us);
            all.push_back(us);
        }
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double overall = median(all);
    double slowest = 0.0;
    for (auto& times : perPhase)
        slowest = std::max(slowest, median(times));
    std::printf("%6d %8d %14.1f %16.1f %10.2f\n", b, static_cast<int>(mode), overall, slowest, slowest / overall);
}

} // namespace

int main(int argc, char** argv)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0)
        std::printf("warning: could not pin the process to core 0\n");
    setFlushToZero();

    const std::vector<int> blockSizes{64, 128, 256, 512};
    const std::vector<int> maxparts{1024, 2048, 4096, 8192};
    for (int b : blockSizes) {
        benchmark::RegisterBenchmark("ours_manager", ours)->Arg(b)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ours_crossfaded", oursCrossfaded)
            ->Arg(b)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("full_pair", fullPair)
            ->Arg(b)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
        for (int maxpart : maxparts)
            benchmark::RegisterBenchmark("zita", zita)
                ->Args({b, maxpart})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
    }
    // By default seven repetitions in random order: other load on the machine then spreads over
    // ours and zita's alike, and the least of each is tabulated.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7", interleaving = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string(a).rfind("--benchmark_repetitions", 0) == 0; })) {
        args.push_back(repetitions.data());
        args.push_back(interleaving.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool loadTable = std::none_of(args.begin(), args.begin() + count,
                                        [](const char* a) { return std::string(a) == "--no-load-table"; });

    auto get = [&](const std::string& name) {
        auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    std::printf("\nCPU-seconds per second of audio, 50 convolutions, one core (zita: best maxpart of 1024..8192)\n");
    std::printf("%6s %12s %12s %12s %12s %8s %14s %16s\n", "B", "Manager", "Crossfaded", "full pair", "zita",
                "maxpart", "Manager/zita", "Crossfaded/zita");
    for (int b : blockSizes) {
        double best = 0.0;
        int bestPart = 0;
        for (int maxpart : maxparts) {
            const double s = get("zita/" + std::to_string(b) + "/" + std::to_string(maxpart));
            if (s > 0.0 && (best == 0.0 || s < best)) {
                best = s;
                bestPart = maxpart;
            }
        }
        const double m = get("ours_manager/" + std::to_string(b));
        const double x = get("ours_crossfaded/" + std::to_string(b));
        const double p = get("full_pair/" + std::to_string(b));
        std::printf("%6d %12.4f %12.4f %12.4f %12.4f %8d %14.2f %16.2f\n", b, m, x, p, best, bestPart,
                    best > 0 ? m / best : 0.0, best > 0 ? x / best : 0.0);
    }
    if (!loadTable) {
        benchmark::Shutdown();
        return 0;
    }
    std::printf("\nLoad per callback, 50 managers with 17856-sample IRs (microseconds, wall clock)\n");
    std::printf("%6s %8s %14s %16s %10s\n", "B", "mode", "median call", "slowest phase", "ratio");
    for (int b : blockSizes)
        for (Mode mode : {Mode::NonUniform8, Mode::NonUniform32})
            printLoadPerCallback(b, mode);
    benchmark::Shutdown();
    return 0;
}
