// Per-block cost of the real-time DSP objects. Each benchmark processes one 512-sample block;
// the summary prints, from the same run, how many times each fits into the 48 kHz block period
// and the ratio of the object layers to plain-loop references of the same arithmetic.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pexa/Factory.h"
#include "pexa/dynamics/Delay.h"
#include "pexa/dynamics/Detectors.h"
#include "pexa/dynamics/RampGenerator.h"
#include "pexa/px.h"
#include "talm/AudioBuffer.h"

namespace {

// One block at the rate every period in the summary assumes: 512 / 48000 is about 10.67 ms.
constexpr std::size_t kBlock = 512;
constexpr double kRate = 48000.0;

// Fixed-seed linear congruential noise, so every benchmark and every run gets the same block. The
// top 24 bits of the state divided by 2^24 lie in [0, 1), and subtracting 0.5 centres the samples
// in [-0.5, 0.5).
std::vector<float> noise()
{
    std::vector<float> x(kBlock);
    unsigned state = 1;
    for (auto& v : x) {
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1u << 24) - 0.5f;
    }
    return x;
}

// Console output plus a summary of ratios computed from CPU time per block.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the console output, then records CPU time per iteration for plain iteration runs only,
    // leaving out aggregates such as mean or median. Dividing by the time-unit multiplier turns
    // the reported time into seconds. A repeated name overwrites the earlier entry.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Example: a block costing 10 µs fits 0.010667 / 0.00001, about 1067 times, into the
        // period.
        const double period = double(kBlock) / kRate;
        std::printf("\nblocks per 48 kHz block period (%zu samples):\n", kBlock);
        for (const auto& [name, seconds] : seconds_)
            std::printf("  %-26s %10.0f x\n", name.c_str(), period / seconds);
        printRatio("BM_BiquadProcessorC", "BM_BiquadReferenceLoop");
        printRatio("BM_AudioBufferMerge", "BM_MergeReferenceLoop");
    }

private:
    // Prints nothing unless both benchmarks ran, for instance when a filter excluded one of them.
    void printRatio(const std::string& measured, const std::string& reference)
    {
        if (seconds_.count(measured) && seconds_.count(reference))
            std::printf("%s / %s = %.2f\n", measured.c_str(), reference.c_str(),
                        seconds_[measured] / seconds_[reference]);
    }

    std::map<std::string, double> seconds_;
};

// Transposed direct form II with the same high-shelf coefficients as BM_BiquadProcessorC, so the
// printed ratio is the cost of the processor and handle layer over the bare arithmetic.
void BM_BiquadReferenceLoop(benchmark::State& state)
{
    const auto c = quolt::pexa::BiquadCoefficientGenerator(quolt::pexa::IBiquadCoefficientGenerator::HighShelf,
                                                           48000, 8000, 3, 0.75f)
                       .generate();
    auto x = noise();
    // The state lives outside the timing loop, so the filter carries its state from block to block
    // like the processor does.
    float z1 = 0, z2 = 0;
    for (auto _ : state) {
        for (auto& v : x) {
            const float y = c.b0 * v + z1;
            z1 = c.b1 * v + z2 - c.a1 * y;
            z2 = c.b2 * v - c.a2 * y;
            v = y;
        }
        // Keeps the compiler from discarding the filtered block. The same call closes each
        // benchmark below.
        benchmark::DoNotOptimize(x.data());
    }
}

void BM_BiquadProcessorC(benchmark::State& state)
{
    auto* generator = px_biquad_coefficient_generator_create(BiquadTypeHighShelf, 48000, 8000, 3, 0.75f);
    // Coefficients are generated once, before timing, so only processing is measured.
    auto* biquad = px_biquad_processor_create(px_biquad_coefficient_generator_generate(generator));
    auto x = noise();
    for (auto _ : state) {
        px_biquad_processor_process(biquad, x.data(), x.size());
        benchmark::DoNotOptimize(x.data());
    }
    // Handles are destroyed after timing, the processor before the generator it was built from.
    px_biquad_processor_destroy(biquad);
    px_biquad_coefficient_generator_destroy(generator);
}

void BM_LinkwitzRiley4(benchmark::State& state)
{
    quolt::pexa::Factory factory;
    auto filter = factory.createLinkwitzRileyCrossoverFilter(quolt::pexa::crossover::ICrossoverFilter::Lowpass,
                                                             48000, 200, 4);
    auto x = noise();
    // The view wraps x, so each block is filtered in place and the filter state carries over
    // between blocks.
    talm::ChannelView<float> view(x.data(), x.size());
    for (auto _ : state) {
        filter->process(view);
        benchmark::DoNotOptimize(x.data());
    }
}

void BM_GateGain(benchmark::State& state)
{
    const GateGainParameterBundle parameters{-40, 480, 48, 48, -2, 5, 50};
    auto* gate = px_gate_gain_create(&parameters);
    const auto source = noise();
    std::vector<float> x(kBlock);
    for (auto _ : state) {
        // Restores the input every block so the gate sees the same signal instead of its own
        // output. The copy is part of the measured time.
        x = source;
        px_gate_gain_process(gate, x.data(), x.size());
        benchmark::DoNotOptimize(x.data());
    }
    px_gate_gain_destroy(gate);
}

void BM_RampAndMultiply(benchmark::State& state)
{
    auto* ramp = px_ramp_generator_create(200, 48000, 0);
    auto x = noise();
    std::vector<float> gains(kBlock);
    bool up = true;
    for (auto _ : state) {
        // Flipping the destination every block gives the ramp a new target each time.
        px_ramp_generator_set_destination_value(ramp, up ? 1.0f : 0.0f);
        up = !up;
        px_ramp_generator_process(ramp, gains.data(), gains.size());
        // Multiplies in place: x is both the input and the output.
        px_multiply_buffer(x.data(), gains.data(), x.data(), x.size());
        benchmark::DoNotOptimize(x.data());
    }
    px_ramp_generator_destroy(ramp);
}

void BM_DelayAndVarDelay(benchmark::State& state)
{
    auto* delay = px_delay_processor_create(4944, 1000);
    auto* vardelay = px_vardelay_processor_create(64);
    auto x = noise();
    // A constant non-integer delay for every sample of the block.
    std::vector<float> delays(kBlock, 30.5f);
    for (auto _ : state) {
        // The fixed delay's output is the variable delay's input.
        px_delay_processor_process(delay, x.data(), x.size());
        px_vardelay_processor_process(vardelay, x.data(), delays.data(), x.size());
        benchmark::DoNotOptimize(x.data());
    }
    px_delay_processor_destroy(delay);
    px_vardelay_processor_destroy(vardelay);
}

void BM_Meters(benchmark::State& state)
{
    auto* peak = px_peak_detector_create(144000);
    auto* rms = px_rms_detector_create(9600);
    const auto x = noise();
    for (auto _ : state) {
        px_peak_detector_process(peak, x.data(), x.size());
        px_rms_detector_process(rms, x.data(), x.size());
        benchmark::DoNotOptimize(px_rms_detector_get_rms(rms));
    }
    px_peak_detector_destroy(peak);
    px_rms_detector_destroy(rms);
}

// Plain-loop reference for the merge with gain 0.5. out keeps accumulating across blocks, which
// leaves the arithmetic per block unchanged.
void BM_MergeReferenceLoop(benchmark::State& state)
{
    const auto x = noise();
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBlock; ++i)
            out[i] += x[i] * 0.5f;
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_AudioBufferMerge(benchmark::State& state)
{
    // Source has one channel and target two. The view of source channel 0 is taken once, outside
    // the loop, and merged with channel index 1 and the same 0.5 factor as the reference loop.
    talm::AudioBuffer<float> source(1, talm::units::Samples(kBlock, 48000));
    talm::AudioBuffer<float> target(2, talm::units::Samples(kBlock, 48000));
    const auto x = noise();
    std::copy(x.begin(), x.end(), source[0]);
    const auto view = source.getChannel(0);
    for (auto _ : state) {
        target.merge(view, 1, 0.5f);
        benchmark::DoNotOptimize(target[1]);
    }
}

} // namespace

BENCHMARK(BM_BiquadReferenceLoop);
BENCHMARK(BM_BiquadProcessorC);
BENCHMARK(BM_LinkwitzRiley4);
BENCHMARK(BM_GateGain);
BENCHMARK(BM_RampAndMultiply);
BENCHMARK(BM_DelayAndVarDelay);
BENCHMARK(BM_Meters);
BENCHMARK(BM_MergeReferenceLoop);
BENCHMARK(BM_AudioBufferMerge);

int main(int argc, char** argv)
{
    // Initialize consumes the library's command-line flags. The custom reporter then receives
    // every run and prints the summary from Finalize after the last one.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
