// bench-engine: what the render engine costs.
//
//   bench-engine [--seconds S] [--data DIR [--build-only 1 | --memory E]] [--only-714 B]
//   bench-engine --seconds S --matrix 1
//   bench-engine --record FILE | --compare FILE
//
// Builds a synthetic full-length data set at 48 kHz (3456-sample HRIRs on a
// 10-degree grid, 17856-sample room parts for 12 orientations, a 4944-sample
// headphone filter), then prints for the setups 2.0, 5.1, 7.1 and 7.1.4 and
// host blocks of 64 to 1024 samples (every latency choice among them):
//  - CPU seconds per second of audio, and the same for zita-convolver running
//    the reference workload (24 x 3456, 24 x 17856 and 2 x 4944 taps) in the
//    same run, with their ratio;
//  - with a new head rotation every 10 ms of audio, the worst and the 99.9th
//    percentile block time as a fraction of the block period;
//  - the time to build a 7.1.4 engine (also from DIR when given).
// With --memory E (and DIR) it prints only what E 7.1.4 engines at 48 kHz and
// B = 512 cost: the resident memory (VmRSS) of the data files read alone, of one
// engine before and after its rotation IRs are prepared, of all E engines and
// after they are gone; then the build time with no other engine alive against
// that of a rebuild while another engine of the same files lives.
// With --matrix it prints only the 7.1.4 engine, still and with a turning head,
// against zita-convolver in two layouts at B = 64 to 512: the 50 convolutions
// one by one, and as a matrix (every loudspeaker feed transformed once, each
// ear's products summed before one inverse transform per partition size).
// --record writes the engine's output for a still head, a turning head and a
// swap storm on every setup to FILE; --compare runs the same and prints the
// largest difference from FILE in dB re the recorded peak.
// The process is pinned to one core, as zita-convolver's worker threads are.

#include "engine/Engine.h"
#include "pexa/convolution/px_convolution.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"
#include "vellserial/DataSetLayout.h"
#include "engine/setups/SpeakerSetups.h"
#include "vellserial/path/Path.h"
#include "vellserial/writer/DatWriter.h"

#include <malloc.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef BENCH_ENGINE_WITH_ZITA
#include <zita-convolver.h>
#endif

namespace {

using namespace quolt::mirova;
namespace w = quolt::vellserial::writer;

constexpr int kRate = 48000;
// Full-length responses: the longest the engine convolves.
constexpr int kDirectLength = static_cast<int>(quolt::vellserial::directIrCapacity(kRate));
constexpr int kRoomLength = static_cast<int>(quolt::vellserial::roomIrCapacity(kRate));
constexpr int kHpcLength = 4944;
constexpr int kGrid = 10;
constexpr int kRoomStep = 30;
constexpr std::size_t kBlocks[] = {64, 128, 256, 512, 1024};

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

std::vector<float> decayingNoise(std::mt19937& rng, int length, float gain)
{
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(length));
    const float tau = static_cast<float>(length) / 6.0f;
    for (int i = 0; i < length; ++i)
        v[static_cast<std::size_t>(i)] = gain * d(rng) * std::exp(-static_cast<float>(i) / tau);
    return v;
}

std::vector<engine::Speaker> setup714()
{
    return {{false, -30, 0, "L"},   {false, 30, 0, "R"},    {false, 0, 0, "C"},     {true, 0, 0, "LFE"},
            {false, -90, 0, "LS"},  {false, 90, 0, "RS"},   {false, -45, 45, "LTF"}, {false, 45, 45, "RTF"},
            {false, -135, 45, "LTR"}, {false, 135, 45, "RTR"}, {false, -135, 0, "LRS"}, {false, 135, 0, "RRS"}};
}

std::map<std::string, std::vector<engine::Speaker>> setups()
{
    const auto all = setup714();
    auto pick = [&](std::initializer_list<const char*> labels) {
        std::vector<engine::Speaker> s;
        for (const char* l : labels)
            for (const auto& sp : all)
                if (sp.label == l)
                    s.push_back(sp);
        return s;
    };
    std::map<std::string, std::vector<engine::Speaker>> m;
    m["2.0"] = pick({"L", "R"});
    auto s51 = pick({"L", "R", "C", "LFE"});
    s51.push_back({false, -110, 0, "LS"});
    s51.push_back({false, 110, 0, "RS"});
    m["5.1"] = s51;
    m["7.1"] = pick({"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS"});
    m["7.1.4"] = all;
    return m;
}

void writeDataSet(const core::Path& path)
{
    std::mt19937 rng(1234);
    w::HrirFileRecord hrir;
    w::HrirSetRecord set;
    set.id = 1;
    set.name = quolt::vellserial::hrirSetName;
    set.resolution = kGrid;
    for (int i = 0; i < w::hrirGridEntryCount(kGrid); ++i) {
        w::HrirPointRecord point;
        point.pcms.push_back({kRate, {decayingNoise(rng, kDirectLength, 0.3f), decayingNoise(rng, kDirectLength, 0.3f)}});
        point.itds.push_back({kRate, static_cast<int>(rng() % 61) - 30});
        set.hrirs.push_back(std::move(point));
    }
    hrir.sets.push_back(std::move(set));
    w::saveHrirFile(hrir, path.getHrirDatFilePath());

    w::PbrirFileRecord pbrir;
    pbrir.directOrientationResolution = kRoomStep;
    pbrir.roomOrientationResolution = kRoomStep;
    int id = 1;
    for (const auto& speaker : setups()["7.1.4"]) {
        w::PbrirSetRecord s;
        s.id = id++;
        s.azimuth = static_cast<int16_t>(speaker.isLfe ? 0 : speaker.azimuth);
        s.elevation = static_cast<int16_t>(speaker.isLfe ? -30 : speaker.elevation);
        s.isLfe = speaker.isLfe;
        for (int k = 0; k < 360 / kRoomStep; ++k) {
            const auto o = static_cast<int16_t>(k * kRoomStep <= 180 ? k * kRoomStep : k * kRoomStep - 360);
            s.directParts.push_back({o, {{kRate, {{1.0f}, {1.0f}}}}});
            s.roomParts.push_back(
                {o, {{kRate, {decayingNoise(rng, kRoomLength, 0.05f), decayingNoise(rng, kRoomLength, 0.05f)}}}});
            s.itds.push_back({o, {{kRate, 0}}});
            s.roomPartDelays.push_back({o, {{kRate, 200 + 10 * k}}});
        }
        pbrir.sets.push_back(std::move(s));
    }
    w::savePbrirFile(pbrir, path.getPbrirDatFilePath(kRate));

    w::HpcFileRecord hpc;
    w::HpcSetRecord model;
    model.id = 1;
    model.name = "Bench Phones";
    model.variants.push_back({false, {{kRate, {decayingNoise(rng, kHpcLength, 0.5f)}}}});
    hpc.sets.push_back(std::move(model));
    w::saveHpcFile(hpc, path.getHpcDatFilePath());
}

struct Input {
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    Input(std::size_t count, std::size_t block)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        channels.assign(count, std::vector<float>(block));
        for (auto& c : channels) {
            for (auto& x : c)
                x = d(rng);
            pointers.push_back(c.data());
        }
    }
    void refill(std::size_t call)
    {
        // Cheap new signal each call without allocation: rotate the noise.
        for (auto& c : channels)
            std::rotate(c.begin(), c.begin() + static_cast<long>(call % 7 + 1), c.end());
    }
};

// CPU seconds per audio second of the engine without head rotation.
double engineLoad(engine::IEngine& e, std::size_t count, std::size_t block, double seconds)
{
    Input in(count, block);
    const auto calls = static_cast<std::size_t>(seconds * kRate / static_cast<double>(block));
    for (std::size_t i = 0; i < calls / 10; ++i)
        e.process(in.pointers.data(), block, false);
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (std::size_t i = 0; i < calls; ++i) {
        in.refill(i);
        e.process(in.pointers.data(), block, false);
    }
    return (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) / (static_cast<double>(calls * block) / kRate);
}

struct BlockTimes {
    double worst, p999, median;
    double load; // CPU seconds per audio second over the whole run
};

// Per-block times (fraction of the block period) with a new head rotation
// every 10 ms of audio. Random: jumps of yaw, pitch and roll, so every rotation
// selects new IRs for every loudspeaker. Otherwise a turning head: yaw swinging
// +-90 degrees at 0.5 Hz.
enum class Motion { None, Turning, Random };

class HeadMotion {
public:
    explicit HeadMotion(Motion motion) : motion_(motion) {}

    // Sets every rotation due before the block that starts at position.
    void before(engine::IEngine& e, std::size_t position)
    {
        while (motion_ != Motion::None && position >= next_) {
            if (motion_ == Motion::Random)
                e.setHeadRotation(yaw_(rng_), tilt_(rng_), tilt_(rng_));
            else
                e.setHeadRotation(90.0f * std::sin(3.14159265f * static_cast<float>(next_) / kRate), 0.0f, 0.0f);
            next_ += kRate / 100;
        }
    }

private:
    Motion motion_;
    std::mt19937 rng_{99};
    std::uniform_real_distribution<float> yaw_{-180.0f, 180.0f}, tilt_{-30.0f, 30.0f};
    std::size_t next_ = 0;
};

BlockTimes rotationLoad(engine::IEngine& e, std::size_t count, std::size_t block, double seconds, Motion motion)
{
    Input in(count, block);
    HeadMotion head(motion);
    const auto calls = static_cast<std::size_t>(seconds * kRate / static_cast<double>(block));
    std::vector<double> times;
    times.reserve(calls);
    std::size_t position = 0;
    for (std::size_t i = 0; i < calls; ++i) {
        in.refill(i);
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        head.before(e, position);
        e.process(in.pointers.data(), block, false);
        times.push_back(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
        position += block;
    }
    const double total = std::accumulate(times.begin(), times.end(), 0.0);
    std::sort(times.begin(), times.end());
    const double period = static_cast<double>(block) / kRate;
    const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))] / period; };
    return {times.back() / period, at(0.999), at(0.5), total / (static_cast<double>(calls) * period)};
}

// CPU seconds per audio second of the same 50 convolutions through our
// convolution layer as the engine uses it (48 cross-faded pairs, 2 plain).
double ownConvolutionLoad(std::size_t block, double seconds)
{
    std::mt19937 rng(5);
    const int b = static_cast<int>(block);
    std::vector<px_crossfade_convolution_handle> faded;
    std::vector<px_convolution_handle> plain;
    for (int i = 0; i < 48; ++i) {
        const int length = i < 24 ? kDirectLength : kRoomLength;
        const int capacity = length;
        faded.push_back(px_crossfade_convolution_create(b, capacity, PX_CONVOLUTION_MODE_AUTOMATIC, kRate / 1000));
        const auto ir = decayingNoise(rng, length, 0.1f);
        px_crossfade_convolution_set_ir(faded.back(), ir.data(), ir.size());
    }
    for (int i = 0; i < 2; ++i) {
        plain.push_back(px_convolution_create(b, kHpcLength, PX_CONVOLUTION_MODE_AUTOMATIC));
        const auto ir = decayingNoise(rng, kHpcLength, 0.5f);
        px_convolution_set_ir(plain.back(), ir.data(), ir.size());
    }
    Input in(1, block);
    std::vector<float> out(block);
    const auto calls = static_cast<std::size_t>(seconds * kRate / static_cast<double>(block));
    double start = 0.0;
    for (std::size_t i = 0; i < calls + calls / 10; ++i) {
        if (i == calls / 10)
            start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        in.refill(i);
        for (auto* f : faded)
            px_crossfade_convolution_process(f, in.pointers[0], out.data(), block);
        for (auto* p : plain)
            px_convolution_process(p, in.pointers[0], out.data(), block);
    }
    const double used = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    for (auto* f : faded)
        px_crossfade_convolution_destroy(f);
    for (auto* p : plain)
        px_convolution_destroy(p);
    return used / (static_cast<double>(calls * block) / kRate);
}

#ifdef BENCH_ENGINE_WITH_ZITA
// How zita-convolver is given the reference workload. OneByOne: 50 independent
// convolutions, one input and one output each. Matrix: the 12 loudspeaker feeds
// and the 2 headphone-filter inputs as 14 inputs, each transformed once, and 2
// outputs (the ears) into which the products of every input are summed before
// one inverse transform per partition size; a loudspeaker's cell for an ear is
// its direct and room response added (3456 taps within 17856).
enum class ZitaLayout { OneByOne, Matrix };

struct ZitaCell {
    int input, output;
    std::vector<float> ir;
};

std::vector<ZitaCell> zitaCells(ZitaLayout layout)
{
    std::mt19937 rng(5);
    std::vector<std::vector<float>> direct, room, hpc;
    for (int i = 0; i < 24; ++i)
        direct.push_back(decayingNoise(rng, kDirectLength, 0.3f));
    for (int i = 0; i < 24; ++i)
        room.push_back(decayingNoise(rng, kRoomLength, 0.05f));
    for (int i = 0; i < 2; ++i)
        hpc.push_back(decayingNoise(rng, kHpcLength, 0.5f));
    std::vector<ZitaCell> cells;
    if (layout == ZitaLayout::OneByOne) {
        for (auto* group : {&direct, &room, &hpc})
            for (auto& ir : *group) {
                const int c = static_cast<int>(cells.size());
                cells.push_back({c, c, std::move(ir)});
            }
        return cells;
    }
    for (int speaker = 0; speaker < 12; ++speaker)
        for (int ear = 0; ear < 2; ++ear) {
            const auto k = static_cast<std::size_t>(2 * speaker + ear);
            std::vector<float> ir = room[k];
            for (std::size_t i = 0; i < direct[k].size(); ++i)
                ir[i] += direct[k][i];
            cells.push_back({speaker, ear, std::move(ir)});
        }
    for (int ear = 0; ear < 2; ++ear)
        cells.push_back({12 + ear, ear, std::move(hpc[static_cast<std::size_t>(ear)])});
    return cells;
}

// CPU seconds per audio second of zita-convolver on the reference workload,
// counting its worker threads (process CPU time, synchronous processing).
double zitaLoad(std::size_t block, double seconds, ZitaLayout layout)
{
    const auto cells = zitaCells(layout);
    int inputs = 0, outputs = 0;
    for (const auto& cell : cells) {
        inputs = std::max(inputs, cell.input + 1);
        outputs = std::max(outputs, cell.output + 1);
    }
    _mm_setcsr(_mm_getcsr() | 0x8040u);  // its workers take this thread's FP mode
    Convproc conv;
    conv.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    const int maxpart = static_cast<int>(std::max<std::size_t>(block, 4096));
    const float density = static_cast<float>(cells.size()) / static_cast<float>(inputs * outputs);
    if (conv.configure(static_cast<unsigned>(inputs), static_cast<unsigned>(outputs), kRoomLength,
                       static_cast<unsigned>(block), static_cast<unsigned>(block), static_cast<unsigned>(maxpart),
                       density) != 0)
        return -1.0;
    for (const auto& cell : cells)
        conv.impdata_create(static_cast<unsigned>(cell.input), static_cast<unsigned>(cell.output), 1,
                            const_cast<float*>(cell.ir.data()), 0, static_cast<int>(cell.ir.size()));
    if (conv.start_process(0, SCHED_OTHER) != 0)
        return -1.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // New input every call from a noise table made beforehand: generating it per sample would
    // charge zita for 50 channels of random numbers.
    std::mt19937 noise(3);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> table(static_cast<std::size_t>(kRate) + 8192);
    for (auto& v : table)
        v = d(noise);
    const auto calls = static_cast<std::size_t>(seconds * kRate / static_cast<double>(block));
    for (std::size_t i = 0; i < calls / 10; ++i)
        conv.process(true);
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (std::size_t i = 0; i < calls; ++i) {
        for (int c = 0; c < inputs; ++c) {
            const std::size_t offset = (i * block + static_cast<std::size_t>(c) * 97) % static_cast<std::size_t>(kRate);
            std::copy_n(table.data() + offset, block, conv.inpdata(static_cast<unsigned>(c)));
        }
        conv.process(true);
    }
    const double used = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    conv.stop_process();
    conv.cleanup();
    return used / (static_cast<double>(calls * block) / kRate);
}
#endif

struct BuildTimes {
    double build;       // until the engine can process
    double background;  // until the rotation IRs are prepared as well
};

BuildTimes buildSeconds(const core::Path& path, const std::vector<engine::Speaker>& speakers, const std::string& model,
                        std::size_t block, int repeats)
{
    BuildTimes best{1e9, 1e9};
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto e = engine::createEngine(kRate, block, path, speakers, model);
        const double built = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
        const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = {std::min(best.build, built), std::min(best.background, all)};
    }
    return best;
}

void printBuild(const char* what, std::size_t block, const BuildTimes& t)
{
    std::printf("  %s, B = %zu: %.3f s to process, %.3f s until the rotation IRs are prepared too\n", what, block,
                t.build, t.background);
}

// The processor's model name, as /proc/cpuinfo gives it.
std::string cpuModel()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown processor";
}

// Resident memory of this process in MiB, after handing freed heap back.
double residentMib()
{
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printMemory(const core::Path& data, int engineCount)
{
    constexpr std::size_t kBlock = 512;
    const auto speakers = setups()["7.1.4"];
    const auto model = engine::getAvailableHpcModels(data).front();
    const double base = residentMib();
    {
        AvailablePbrirBundle* bundle = px_available_pbrir_bundle_create(data.getPbrirDatFilePath(kRate).c_str(), kRate);
        HrirHandle* hrir = px_hrir_create(data.getHrirDatFilePath().c_str(), quolt::vellserial::hrirSetName, kRate);
        std::printf("PBRIR and HRIR files read alone: %+.1f MiB\n", residentMib() - base);
        px_hrir_destroy(hrir);
        px_available_pbrir_bundle_destroy(bundle);
    }
    const double empty = residentMib();
    std::vector<std::unique_ptr<engine::IEngine>> engines;
    double one = 0.0;
    for (int i = 0; i < engineCount; ++i) {
        engines.push_back(engine::createEngine(kRate, kBlock, data, speakers, model));
        if (i == 0)
            std::printf("1 engine before its rotation IRs are prepared: %+.1f MiB\n", residentMib() - empty);
        static_cast<engine::Engine&>(*engines.back()).waitForPreparedIrs(std::chrono::minutes(10));
        if (i == 0) {
            one = residentMib() - empty;
            std::printf("1 engine, rotation IRs prepared: %+.1f MiB\n", one);
        }
    }
    const double all = residentMib() - empty;
    std::printf("%d engines, rotation IRs prepared: %+.1f MiB (%.2f x one engine)\n", engineCount, all,
                one > 0.0 ? all / one : 0.0);
    engines.clear();
    std::printf("after the engines are gone: %+.1f MiB\n", residentMib() - empty);

    // Build time with no other engine alive against a rebuild while one lives,
    // best of 3 each, alternating.
    BuildTimes alone{1e9, 1e9}, beside{1e9, 1e9};
    const auto timed = [&](BuildTimes& best) {
        const auto start = std::chrono::steady_clock::now();
        auto e = engine::createEngine(kRate, kBlock, data, speakers, model);
        const double built = secondsSince(start);
        static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
        best = {std::min(best.build, built), std::min(best.background, secondsSince(start))};
    };
    for (int round = 0; round < 3; ++round) {
        timed(alone);
        auto living = engine::createEngine(kRate, kBlock, data, speakers, model);
        static_cast<engine::Engine&>(*living).waitForPreparedIrs(std::chrono::minutes(10));
        timed(beside);
    }
    printBuild("no other engine alive", kBlock, alone);
    printBuild("beside a living engine", kBlock, beside);
    std::printf("  ratio alone / beside: %.2f to process, %.2f until prepared\n", alone.build / beside.build,
                alone.background / beside.background);
}

#ifdef BENCH_ENGINE_WITH_ZITA
// The 7.1.4 engine, still and with a turning head, against both zita layouts at
// B = 64 to 512, in alternating rounds and the least of each (other load on the
// machine only ever adds time).
void printMatrixTable(const core::Path& path, double seconds)
{
    constexpr int kRounds = 3;
    std::printf("\n7.1.4 against zita-convolver: CPU seconds per second of audio (48 kHz, %.0f s per case)\n", seconds);
    std::printf("%-5s %8s %8s %8s %9s %9s %9s %9s %9s\n", "B", "still", "turning", "worst", "zita-50", "zita-mat",
                "still/mat", "turn/mat", "still/50");
    for (std::size_t block : {std::size_t{64}, std::size_t{128}, std::size_t{256}, std::size_t{512}}) {
        auto e = engine::createEngine(kRate, block, path, setup714(), "Bench Phones");
        static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
        double still = 1e9, turning = 1e9, worst = 1e9, oneByOne = 1e9, matrix = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            still = std::min(still, engineLoad(*e, 12, block, seconds / kRounds));
            const BlockTimes t = rotationLoad(*e, 12, block, seconds / kRounds, Motion::Turning);
            turning = std::min(turning, t.load);
            worst = std::min(worst, t.worst);
            oneByOne = std::min(oneByOne, zitaLoad(block, seconds / kRounds, ZitaLayout::OneByOne));
            matrix = std::min(matrix, zitaLoad(block, seconds / kRounds, ZitaLayout::Matrix));
        }
        std::printf("%-5zu %8.4f %8.4f %8.3f %9.4f %9.4f %9.2f %9.2f %9.2f\n", block, still, turning, worst, oneByOne,
                    matrix, still / matrix, turning / matrix, still / oneByOne);
        std::fflush(stdout);
    }
    std::printf("worst: the longest block while turning, as a fraction of the block period (least of %d rounds)\n",
                kRounds);
}
#endif

// The engine's output for every setup, block size and head motion, in a fixed
// order: a still head, a turning head, and a swap storm (a random orientation
// every 10 ms, new IRs for every loudspeaker each time).
struct OutputCase {
    std::string setup;
    std::size_t block;
    Motion motion;
};

std::vector<OutputCase> outputCases()
{
    std::vector<OutputCase> cases;
    for (const char* setup : {"2.0", "5.1", "7.1", "7.1.4"})
        for (std::size_t block : {std::size_t{128}, std::size_t{512}})
            for (Motion m : {Motion::None, Motion::Turning, Motion::Random})
                cases.push_back({setup, block, m});
    return cases;
}

const char* motionName(Motion m)
{
    return m == Motion::None ? "still" : m == Motion::Turning ? "turning" : "swap storm";
}

std::vector<float> engineOutput(const core::Path& path, const OutputCase& c, double seconds)
{
    const auto speakers = setups()[c.setup];
    auto e = engine::createEngine(kRate, c.block, path, speakers, "Bench Phones");
    static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
    Input in(speakers.size(), c.block);
    HeadMotion head(c.motion);
    const auto calls = static_cast<std::size_t>(seconds * kRate / static_cast<double>(c.block));
    std::vector<float> out;
    out.reserve(2 * calls * c.block);
    std::vector<std::vector<float>> work(speakers.size(), std::vector<float>(c.block));
    std::vector<float*> pointers;
    for (auto& w : work)
        pointers.push_back(w.data());
    for (std::size_t i = 0; i < calls; ++i) {
        in.refill(i);
        for (std::size_t ch = 0; ch < speakers.size(); ++ch)
            work[ch] = in.channels[ch];
        head.before(*e, i * c.block);
        e->process(pointers.data(), c.block, false);
        out.insert(out.end(), work[0].begin(), work[0].end());
        out.insert(out.end(), work[1].begin(), work[1].end());
    }
    return out;
}

// Writes (record) or compares against (otherwise) the outputs in file.
int recordOrCompare(const core::Path& path, const std::string& file, bool record)
{
    constexpr double kSeconds = 3.0;
    std::fstream stream(file, record ? std::ios::out | std::ios::binary | std::ios::trunc : std::ios::in | std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    if (!record)
        std::printf("%-6s %5s %-11s %14s\n", "setup", "B", "motion", "dB re peak");
    double worst = -1000.0;
    for (const auto& c : outputCases()) {
        const auto out = engineOutput(path, c, kSeconds);
        if (record) {
            stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
            continue;
        }
        std::vector<float> reference(out.size());
        stream.read(reinterpret_cast<char*>(reference.data()), static_cast<std::streamsize>(reference.size() * sizeof(float)));
        if (!stream) {
            std::fprintf(stderr, "%s is shorter than the cases\n", file.c_str());
            return 1;
        }
        float peak = 0.0f, difference = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            peak = std::max(peak, std::fabs(reference[i]));
            difference = std::max(difference, std::fabs(out[i] - reference[i]));
        }
        const double db = difference > 0.0f ? 20.0 * std::log10(difference / peak) : -1000.0;
        worst = std::max(worst, db);
        std::printf("%-6s %5zu %-11s %14.1f\n", c.setup.c_str(), c.block, motionName(c.motion), db);
    }
    if (!record)
        std::printf("largest difference: %.1f dB re peak\n", worst);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    std::string dataDir;
    std::size_t profileBlock = 0;
    bool buildOnly = false;
    int memoryEngines = 0;
    bool matrixOnly = false;
    std::string recordFile, compareFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--data") == 0)
            dataDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--build-only") == 0)
            buildOnly = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--only-714") == 0)
            profileBlock = static_cast<std::size_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--memory") == 0)
            memoryEngines = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--matrix") == 0)
            matrixOnly = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--record") == 0)
            recordFile = argv[i + 1];
        else if (std::strcmp(argv[i], "--compare") == 0)
            compareFile = argv[i + 1];
    }

    if (memoryEngines > 0 && !dataDir.empty()) {
        printMemory(core::Path(dataDir), memoryEngines);
        return 0;
    }

    if (buildOnly && !dataDir.empty()) {
        const core::Path data(dataDir);
        const auto models = engine::getAvailableHpcModels(data);
        {
            const auto start = std::chrono::steady_clock::now();
            AvailablePbrirBundle* bundle = px_available_pbrir_bundle_create(data.getPbrirDatFilePath(kRate).c_str(), kRate);
            HrirHandle* hrir = px_hrir_create(data.getHrirDatFilePath().c_str(), quolt::vellserial::hrirSetName, kRate);
            std::printf("reading the PBRIR and HRIR files alone: %.3f s\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            px_hrir_destroy(hrir);
            px_available_pbrir_bundle_destroy(bundle);
        }
        for (std::size_t block : {std::size_t{128}, std::size_t{512}})
            printBuild(dataDir.c_str(), block, buildSeconds(data, setups()["7.1.4"], models.front(), block, 3));
        return 0;
    }

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(std::max(0, sched_getcpu()), &cpus);
    sched_setaffinity(0, sizeof(cpus), &cpus);

    const auto dir = std::filesystem::temp_directory_path() / ("bench-engine-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const core::Path path(dir.string());
    std::printf("Writing the synthetic data set to %s ...\n", dir.c_str());
    writeDataSet(path);

    if (!recordFile.empty() || !compareFile.empty()) {
        const int result = recordOrCompare(path, recordFile.empty() ? compareFile : recordFile, !recordFile.empty());
        std::filesystem::remove_all(dir);
        return result;
    }
#ifdef BENCH_ENGINE_WITH_ZITA
    if (matrixOnly) {
        std::printf("%s\n", cpuModel().c_str());
        printMatrixTable(path, seconds);
        std::filesystem::remove_all(dir);
        return 0;
    }
#endif

    auto all = setups();
    if (profileBlock != 0) {  // one case, for a profiler
        auto e = engine::createEngine(kRate, profileBlock, path, all["7.1.4"], "Bench Phones");
        static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
        std::printf("7.1.4, B = %zu: %.4f\n", profileBlock, engineLoad(*e, 12, profileBlock, seconds));
        std::printf("our 50 convolutions, B = %zu: %.4f\n", profileBlock, ownConvolutionLoad(profileBlock, seconds));
        const BlockTimes t = rotationLoad(*e, 12, profileBlock, seconds, Motion::Turning);
        std::printf("turning head: median %.3f, 99.9%% %.3f, worst %.3f\n", t.median, t.p999, t.worst);
        std::filesystem::remove_all(dir);
        return 0;
    }
    std::printf("\nCPU seconds per second of audio (48 kHz, %.0f s per case)\n", seconds);
    std::printf("%-6s", "B");
    for (const char* name : {"2.0", "5.1", "7.1", "7.1.4"})
        std::printf(" %9s", name);
    std::printf(" %9s %9s %12s\n", "own-conv", "zita-ref", "7.1.4/zita");
    for (std::size_t block : kBlocks) {
        std::printf("%-6zu", block);
        double load714 = 0.0;
        for (const char* name : {"2.0", "5.1", "7.1"}) {
            auto e = engine::createEngine(kRate, block, path, all[name], "Bench Phones");
            std::printf(" %9.4f", engineLoad(*e, all[name].size(), block, seconds));
            std::fflush(stdout);
        }
        // 7.1.4 and the reference in alternating rounds, the least of each: other load on the
        // machine only ever adds time, and alternating spreads it over both.
        constexpr int kRounds = 3;
        auto e714 = engine::createEngine(kRate, block, path, all["7.1.4"], "Bench Phones");
        [[maybe_unused]] double zita = 0.0;
        for (int round = 0; round < kRounds; ++round) {
            const double load = engineLoad(*e714, 12, block, seconds / kRounds);
            load714 = round == 0 ? load : std::min(load714, load);
#ifdef BENCH_ENGINE_WITH_ZITA
            const double z = zitaLoad(block, seconds / kRounds, ZitaLayout::OneByOne);
            zita = round == 0 ? z : std::min(zita, z);
#endif
        }
        std::printf(" %9.4f", load714);
        std::printf(" %9.4f", ownConvolutionLoad(block, seconds));
#ifdef BENCH_ENGINE_WITH_ZITA
        std::printf(" %9.4f %12.2f\n", zita, zita > 0 ? load714 / zita : 0.0);
#else
        std::printf(" %9s %12s\n", "n/a", "n/a");
#endif
    }

    std::printf("\n7.1.4 with a new head rotation every 10 ms: block time / block period\n");
    std::printf("%-6s %29s | %29s | %29s\n", "", "no rotation (machine jitter)", "turning head (yaw +-90, 0.5 Hz)",
                "random yaw/pitch/roll jumps");
    std::printf("%-6s", "B");
    for (int i = 0; i < 3; ++i)
        std::printf(" %9s %9s %9s%s", "median", "99.9%", "worst", i < 2 ? " |" : "\n");
    for (std::size_t block : kBlocks) {
        auto e = engine::createEngine(kRate, block, path, all["7.1.4"], "Bench Phones");
        static_cast<engine::Engine&>(*e).waitForPreparedIrs(std::chrono::minutes(10));
        std::printf("%-6zu", block);
        for (Motion m : {Motion::None, Motion::Turning, Motion::Random}) {
            const BlockTimes t = rotationLoad(*e, 12, block, seconds, m);
            std::printf(" %9.3f %9.3f %9.3f%s", t.median, t.p999, t.worst, m != Motion::Random ? " |" : "\n");
        }
    }

    std::printf("\nBuilding a 7.1.4 engine at 48 kHz (best of 3)\n");
    for (std::size_t block : {std::size_t{128}, std::size_t{512}})
        printBuild("synthetic data set", block, buildSeconds(path, all["7.1.4"], "Bench Phones", block, 3));
    if (!dataDir.empty()) {
        const core::Path data(dataDir);
        try {
            const auto models = engine::getAvailableHpcModels(data);
            if (!models.empty())
                printBuild(dataDir.c_str(), 512, buildSeconds(data, all["7.1.4"], models.front(), 512, 3));
        } catch (const std::exception& e) {
            std::printf("  %s: %s\n", dataDir.c_str(), e.what());
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
