// A long session of the hosted VST3, run by hand (tests/host/soak.sh), not by CTest: a 7.1.4 bed
// rendered at the real-time pace while the host automates every parameter, a head tracker sends
// at 100 Hz and the editor opens and closes. After a warm-up (the first tenth of the run) the
// memory (the heap in use and the floor of the resident memory), threads and descriptors stay flat;
// no block takes longer than its period; the output stays finite and below +6 dBFS; the last state
// comes back in a fresh instance.
//   VESKA_SOAK_DATA_DIR=DIR [VESKA_SOAK_MINUTES=30] veska_host_test --gtest_filter=HostSoak.*

#include "tests/host/HostSupport.h"
#include "tests/host/HostWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using namespace quolt::mirova::test;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int inputChannels = 12;
constexpr double periodMs = 1000.0 * blockSize / sampleRate;
constexpr float overloadLevel = 2.0f; // +6 dBFS
// Each channel of the bed, -30 dBFS RMS. With every gain at its top (master +12 dB, LFE +10 dB, both
// shelves +4 dB, full ambience) a 7.1.4 bed renders about 17 dB louder than one of its channels:
// the output may reach about +2 dBFS, never +6 dBFS, unless something is wrong.
constexpr double bedRms = 0.0316;
// Growth of the memory after the warm-up that counts as a leak.
constexpr double memoryToleranceMiB = 2.0;

double environmentNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

double decibels(float level) { return 20.0 * std::log10(std::max(level, 1e-10f)); }

// The calling thread's time on a CPU and waiting for one, in ms (/proc/thread-self/schedstat).
class SchedulerTimes
{
public:
    SchedulerTimes() : fd(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~SchedulerTimes()
    {
        if (fd >= 0)
            close(fd);
    }
    SchedulerTimes(const SchedulerTimes&) = delete;
    SchedulerTimes& operator=(const SchedulerTimes&) = delete;

    double waitingMs() const
    {
        char text[128] = {};
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (fd < 0 || pread(fd, text, sizeof text - 1, 0) <= 0 || std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0.0;
        return static_cast<double>(waiting) / 1e6;
    }

private:
    int fd;
};

// The host's audio thread at the real-time pace, at a real-time priority where the system grants
// one: a 7.1.4 bed (noise and a tone of its own on each channel) block after block,
// each block started at its deadline and its processBlock timed against the period. A block is
// late of its own making when it took longer than the period without counting the time it waited
// for a CPU that other processes held.
class PacedAudioThread
{
public:
    struct Interval
    {
        double worstMs = 0.0;
        float peak = 0.0f;
    };
    // A block over its period: when, how long, how much of that waiting for a CPU, how often the
    // thread gave the CPU up (waiting for a lock, a file, a page) or had it taken, and the pages it
    // touched first (minor faults) or had read (major faults).
    struct LateBlock
    {
        double seconds;
        double ms;
        double waitedMs;
        long yielded;
        long preempted;
        long minorFaults;
        long majorFaults;
    };

    PacedAudioThread(juce::AudioPluginInstance& plugin_, double seconds) : plugin(plugin_)
    {
        // Written before the run, so that filling it adds nothing to the resident memory.
        durationsMs.assign(static_cast<std::size_t>(seconds * 1000.0 / periodMs * 1.1) + 1000, 0.0f);
        lateList.reserve(20);
        thread = std::thread([this] { run(); });
    }
    ~PacedAudioThread() { stop(); }
    PacedAudioThread(const PacedAudioThread&) = delete;
    PacedAudioThread& operator=(const PacedAudioThread&) = delete;

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    // The worst block and the loudest sample since the last call.
    Interval takeInterval()
    {
        return {intervalWorstMs.exchange(0.0), intervalPeak.exchange(0.0f)};
    }

    long blocks() const { return processed; }
    long late() const { return lateBlocks; }
    long lateOfItsOwn() const { return lateOwnBlocks; }
    long nonFinite() const { return nonFiniteSamples; }
    long overloaded() const { return overloadedSamples; }
    float peak() const { return loudest; }
    bool realTime() const { return realTimePriority; }
    // The first late blocks; read once stopped.
    const std::vector<LateBlock>& lateBlockList() const { return lateList; }
    // Every block's processBlock in ms; read once stopped.
    std::vector<float> durations() const
    {
        return {durationsMs.begin(), durationsMs.begin() + std::min<long>(processed, static_cast<long>(durationsMs.size()))};
    }

private:
    void fillBed(juce::AudioBuffer<float>& buffer)
    {
        const double toneAmplitude = bedRms;
        for (int c = 0; c < inputChannels; ++c)
        {
            // The LFE channel (the fourth of 7.1.4) gets a low tone.
            const double frequency = c == 3 ? 45.0 : 110.0 * std::pow(2.0, c / 3.0);
            auto* samples = buffer.getWritePointer(c);
            for (int s = 0; s < blockSize; ++s)
            {
                const double t = static_cast<double>(sampleIndex + s) / sampleRate;
                samples[s] = static_cast<float>(toneAmplitude * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * t))
                           + noise(random);
            }
        }
        sampleIndex += blockSize;
    }

    void check(const juce::AudioBuffer<float>& buffer)
    {
        float blockPeak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < blockSize; ++s)
            {
                const float sample = buffer.getSample(c, s);
                if (!std::isfinite(sample))
                {
                    ++nonFiniteSamples;
                    continue;
                }
                if (std::abs(sample) > overloadLevel)
                    ++overloadedSamples;
                blockPeak = std::max(blockPeak, std::abs(sample));
            }
        loudest = std::max(loudest.load(), blockPeak);
        intervalPeak = std::max(intervalPeak.load(), blockPeak);
    }

    void run()
    {
        sched_param priority{};
        priority.sched_priority = 20;
        realTimePriority = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
        const SchedulerTimes scheduler;
        juce::AudioBuffer<float> buffer(inputChannels, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<Clock::duration>(Milliseconds(periodMs));
        auto deadline = Clock::now();
        while (!stopping)
        {
            fillBed(buffer);
            rusage before{};
            rusage after{};
            getrusage(RUSAGE_THREAD, &before);
            const double waitingBefore = scheduler.waitingMs();
            const auto start = Clock::now();
            plugin.processBlock(buffer, midi);
            const double ms = Milliseconds(Clock::now() - start).count();
            const double waited = scheduler.waitingMs() - waitingBefore;
            getrusage(RUSAGE_THREAD, &after);
            if (ms > periodMs && lateList.size() < lateList.capacity())
                lateList.push_back({static_cast<double>(processed) * periodMs / 1000.0, ms, waited,
                                    after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw,
                                    after.ru_minflt - before.ru_minflt, after.ru_majflt - before.ru_majflt});
            if (static_cast<std::size_t>(processed) < durationsMs.size())
                durationsMs[static_cast<std::size_t>(processed)] = static_cast<float>(ms);
            lateBlocks += ms > periodMs ? 1 : 0;
            lateOwnBlocks += ms - waited > periodMs ? 1 : 0;
            intervalWorstMs = std::max(intervalWorstMs.load(), ms);
            check(buffer);
            ++processed;
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::mt19937 random{11};
    // Half the power in the noise, half in the tone.
    std::normal_distribution<float> noise{0.0f, static_cast<float>(bedRms / std::sqrt(2.0))};
    long long sampleIndex = 0;
    std::vector<float> durationsMs;
    std::vector<LateBlock> lateList;
    std::atomic<bool> stopping{false};
    std::atomic<bool> realTimePriority{false};
    std::atomic<long> processed{0};
    std::atomic<long> lateBlocks{0};
    std::atomic<long> lateOwnBlocks{0};
    std::atomic<long> nonFiniteSamples{0};
    std::atomic<long> overloadedSamples{0};
    std::atomic<float> loudest{0.0f};
    std::atomic<float> intervalPeak{0.0f};
    std::atomic<double> intervalWorstMs{0.0};
    std::thread thread;
};

// A head tracker sending VESKA's own angles (/ypr, three float32) over UDP at 100 Hz while the head
// turns slowly from side to side, nods and tilts.
class TrackerSender
{
public:
    explicit TrackerSender(int port) : socketFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        thread = std::thread([this] { run(); });
    }
    ~TrackerSender()
    {
        stop();
        if (socketFd >= 0)
            close(socketFd);
    }
    TrackerSender(const TrackerSender&) = delete;
    TrackerSender& operator=(const TrackerSender&) = delete;

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    long sent() const { return messages; }
    long failed() const { return failures; }

    // An OSC message: the address and the type tags, each ended by a zero and padded to four bytes,
    // then the arguments as big-endian float32.
    static std::string oscMessage(const std::string& address, const std::vector<float>& arguments)
    {
        std::string packet;
        const auto appendPadded = [&packet](const std::string& text) {
            packet += text;
            packet.append(4 - text.size() % 4, '\0');
        };
        appendPadded(address);
        std::string tags(1, ',');
        tags.append(arguments.size(), 'f');
        appendPadded(tags);
        for (const float argument : arguments)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &argument, sizeof bits);
            bits = htonl(bits);
            packet.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        }
        return packet;
    }

private:
    void run()
    {
        auto next = Clock::now();
        for (long tick = 0; !stopping; ++tick)
        {
            const double t = static_cast<double>(tick) / 100.0;
            const auto packet = oscMessage("/ypr", {static_cast<float>(60.0 * std::sin(t * 0.5)),
                                                    static_cast<float>(20.0 * std::sin(t * 0.31)),
                                                    static_cast<float>(10.0 * std::sin(t * 0.17))});
            const auto written = sendto(socketFd, packet.data(), packet.size(), 0,
                                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
            (written == static_cast<ssize_t>(packet.size()) ? messages : failures)++;
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    int socketFd;
    sockaddr_in address{};
    std::atomic<bool> stopping{false};
    std::atomic<long> messages{0};
    std::atomic<long> failures{0};
    std::thread thread;
};

// The receiving side of a UDP port as the kernel sees it (/proc/net/udp): how many sockets are bound
// to it, the bytes waiting to be read and the datagrams dropped because the queue was full.
struct UdpPortState
{
    int sockets = 0;
    long queued = 0;
    long drops = 0;

    static UdpPortState of(int port)
    {
        UdpPortState state;
        std::ifstream table("/proc/net/udp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line))
        {
            std::istringstream fields(line);
            std::string slot, local, remote, status, queues, timer, retransmits, uid, timeout, inode, references, pointer;
            long drops = 0;
            fields >> slot >> local >> remote >> status >> queues >> timer >> retransmits >> uid >> timeout >> inode
                >> references >> pointer >> drops;
            const auto colon = local.find(':');
            if (colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port)
                continue;
            ++state.sockets;
            state.queued += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
            state.drops += drops;
        }
        return state;
    }
};

// The host's automation, on the message thread as a DAW's: every continuous parameter walks at
// random, the other parameters, the setup, the headphone model and the bypass jump.
class HostAutomation
{
public:
    explicit HostAutomation(juce::AudioPluginInstance& plugin)
        : setup(hostedParameter(plugin, "setup")), model(hostedParameter(plugin, "hpc_model")),
          bypass(plugin.getBypassParameter())
    {
        for (auto* parameter : ownParameters(plugin))
            if (parameter != setup && parameter != model)
                (parameter->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps() ? continuous : discrete)
                    .push_back(parameter);
    }

    bool complete() const { return setup != nullptr && model != nullptr && bypass != nullptr && !continuous.empty(); }

    void walkContinuous()
    {
        std::uniform_real_distribution<float> step(-0.03f, 0.03f);
        for (auto* parameter : continuous)
        {
            // Reflected at the ends of the range.
            const float value = parameter->getValue() + step(random);
            set(*parameter, value < 0.0f ? -value : value > 1.0f ? 2.0f - value : value);
        }
    }
    void jumpDiscrete()
    {
        auto* parameter = discrete[std::uniform_int_distribution<std::size_t>(0, discrete.size() - 1)(random)];
        set(*parameter, randomStep(*parameter));
    }
    void jumpSetup()
    {
        set(*setup, randomStep(*setup));
        ++setupChanges;
    }
    void jumpModel()
    {
        set(*model, randomStep(*model));
        ++modelChanges;
    }
    void setBypass(bool on)
    {
        set(*bypass, on ? 1.0f : 0.0f);
        bypassChanges += on ? 1 : 0;
    }
    // The setup and model the footprint is measured with.
    void reference()
    {
        set(*setup, setup->getValueForText("7.1.4"));
        set(*model, 0.0f);
        setBypass(false);
    }

    long changes = 0;
    long setupChanges = 0;
    long modelChanges = 0;
    long bypassChanges = 0;

private:
    void set(juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(value);
        parameter.endChangeGesture();
        ++changes;
    }
    float randomStep(const juce::AudioProcessorParameter& parameter)
    {
        const int steps = std::max(2, parameter.getNumSteps());
        return static_cast<float>(std::uniform_int_distribution<int>(0, steps - 1)(random)) / static_cast<float>(steps - 1);
    }

    juce::AudioProcessorParameter* setup;
    juce::AudioProcessorParameter* model;
    juce::AudioProcessorParameter* bypass;
    std::vector<juce::AudioProcessorParameter*> continuous;
    std::vector<juce::AudioProcessorParameter*> discrete;
    std::mt19937 random{5};
};

// One look at the process, taken with the editor closed, the reference setup playing and the
// bypass off, at the same point of every cycle.
struct Sample
{
    double seconds = 0.0;
    double rssMiB = 0.0;
    // What malloc has handed out and not had back (a leak grows it), and what it keeps for reuse.
    double heapMiB = 0.0;
    double keptMiB = 0.0;
    Footprint footprint;
    UdpPortState tracker;
};

// A saved state's entries by name, values that are numbers as numbers ("0" and "0.0" alike).
std::map<std::string, juce::String> stateEntries(const juce::XmlElement& xml)
{
    std::map<std::string, juce::String> entries;
    for (const auto* child : xml.getChildIterator())
        for (int i = 0; i < child->getNumAttributes(); ++i)
        {
            const auto name = child->getAttributeName(i);
            if (child->hasTagName("PARAM") && name == "id")
                continue;
            const auto value = child->getAttributeValue(i);
            const auto key = child->getTagName() + " " + child->getStringAttribute("id") + " " + name;
            entries[key.toStdString()] = value.containsOnly("-+.0123456789eE") && value.isNotEmpty()
                                             ? juce::String(value.getDoubleValue(), 9)
                                             : value;
        }
    return entries;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::string clockText(double seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3d:%02d", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    return text;
}

}

TEST(HostSoak, AutomatedTrackedSessionWithTheEditorComingAndGoingStaysFlatOnTimeAndInRange)
{
    const char* dataDir = std::getenv("VESKA_SOAK_DATA_DIR");
    if (dataDir == nullptr || *dataDir == '\0')
        GTEST_SKIP() << "set VESKA_SOAK_DATA_DIR to a data set to soak with (tests/host/soak.sh)";
    if (!haveScreen())
        GTEST_SKIP() << "needs an X display (tests/host/soak.sh runs it under Xvfb)";
    const double minutes = environmentNumber("VESKA_SOAK_MINUTES", 30.0);
    const double warmUpSeconds = minutes * 6.0;

    const RecordedXErrors xErrors;
    const ScopedDataFolder folder(dataDir);
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_NO_FATAL_FAILURE(useFreeTrackerPort(*plugin));
    const int port = savedXml(*plugin)->getChildByName("UserData")->getIntAttribute("oscPort");
    using Set = juce::AudioChannelSet;
    ASSERT_TRUE(plugin->setBusesLayout(layoutOf(Set::create7point1point4(), Set::stereo())));
    HostAutomation automation(*plugin);
    ASSERT_TRUE(automation.complete());
    automation.reference();
    plugin->prepareToPlay(sampleRate, blockSize);

    std::printf("soak: %.1f min (warm-up %.1f min), 7.1.4 in (%.0f dBFS RMS a channel), stereo out, %g Hz, "
                "blocks of %d (%.3f ms), tracker on UDP %d\n",
                minutes, warmUpSeconds / 60.0, decibels(static_cast<float>(bedRms)), sampleRate, blockSize, periodMs, port);
    std::printf("%6s %8s %8s %8s %7s %4s %7s %8s %8s %9s %9s %7s %6s %8s %6s %6s\n", "time", "RSS MiB", "heap MiB",
                "kept MiB", "threads", "fds", "windows", "blocks", "worst ms", "late/own", "peak dBFS", "params", "setups",
                "editor", "OSC", "drops");
    std::fflush(stdout);

    PacedAudioThread audio(*plugin, minutes * 60.0);
    TrackerSender tracker(port);
    std::unique_ptr<HostWindow> editor;
    long editorOpenings = 0;
    std::vector<Sample> samples;
    std::optional<Footprint> reference;
    // The worst block and the loudest sample since the last row printed.
    PacedAudioThread::Interval row;

    // The message thread's loop until a point in time, with the continuous parameters walking every
    // 100 ms and another parameter jumping every second.
    const auto start = Clock::now();
    auto nextWalk = start;
    auto nextJump = start;
    const auto runUntil = [&](Clock::time_point until) {
        while (Clock::now() < until)
        {
            dispatchMessagesFor(5);
            if (Clock::now() >= nextWalk)
            {
                automation.walkContinuous();
                nextWalk += std::chrono::milliseconds(100);
            }
            if (Clock::now() >= nextJump)
            {
                automation.jumpDiscrete();
                nextJump += std::chrono::seconds(1);
            }
        }
    };
    const auto openEditor = [&] {
        editor = std::make_unique<HostWindow>(*plugin);
        ASSERT_NE(editor->view, nullptr);
        ++editorOpenings;
    };
    const auto takeSample = [&](double seconds) {
        const auto heap = mallinfo2();
        Sample sample{seconds, residentMiB(), static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0),
                      static_cast<double>(heap.fordblks) / (1024.0 * 1024.0), Footprint::now(), UdpPortState::of(port)};
        // After the warm-up, whatever closing the editor leaves to finish on its own has two seconds.
        if (seconds >= warmUpSeconds && reference)
            for (int wait = 0; wait < 20 && !(sample.footprint == *reference); ++wait)
            {
                dispatchMessagesFor(100);
                sample.footprint = Footprint::now();
            }
        if (seconds >= warmUpSeconds && !reference)
            reference = sample.footprint;
        samples.push_back(sample);
        const auto interval = audio.takeInterval();
        row.worstMs = std::max(row.worstMs, interval.worstMs);
        row.peak = std::max(row.peak, interval.peak);
        const bool first =
            seconds >= warmUpSeconds && samples.size() > 1 && samples[samples.size() - 2].seconds < warmUpSeconds;
        // Every sample of the warm-up, then one a minute.
        if (seconds < warmUpSeconds || samples.size() % 6 == 0 || first || (reference && !(sample.footprint == *reference)))
        {
            std::printf("%6s %8.1f %8.1f %8.1f %7ld %4ld %7d %8ld %8.2f %4ld/%-4ld %9.1f %7ld %6ld %8ld %6ld %6ld%s\n",
                        clockText(seconds).c_str(), sample.rssMiB, sample.heapMiB, sample.keptMiB,
                        sample.footprint.threads, sample.footprint.descriptors, sample.footprint.topLevelWindows,
                        audio.blocks(), row.worstMs, audio.late(), audio.lateOfItsOwn(), decibels(row.peak),
                        automation.changes, automation.setupChanges, editorOpenings, tracker.sent(), sample.tracker.drops,
                        first ? "  <- warm-up over" : "");
            std::fflush(stdout);
            row = {};
        }
    };

    // A cycle of ten seconds: the editor open twice for 2.5 s, the setup and the model changed every
    // 2.5 s, the bypass on for a second every third cycle; then the reference setup and model, and a
    // sample two seconds after the editor closed.
    struct Step
    {
        int atMs;
        std::function<void(int cycle)> action;
    };
    const std::vector<Step> cycleSteps{
        {0, [&](int) { openEditor(); automation.jumpSetup(); }},
        {1200, [&](int) { automation.jumpModel(); }},
        {2500, [&](int) { editor.reset(); automation.jumpSetup(); }},
        {3000, [&](int cycle) { automation.setBypass(cycle % 3 == 1); }},
        {3700, [&](int) { automation.jumpModel(); }},
        {4000, [&](int) { automation.setBypass(false); }},
        {5000, [&](int) { openEditor(); automation.jumpSetup(); }},
        {6200, [&](int) { automation.jumpModel(); }},
        {6500, [&](int) { automation.reference(); }},
        {7500, [&](int) { editor.reset(); }},
        {9500, [&](int cycle) { takeSample(cycle * 10.0 + 9.5); }},
    };
    const int cycles = std::max(1, static_cast<int>(std::ceil(minutes * 6.0)));
    for (int cycle = 0; cycle < cycles && !testing::Test::HasFatalFailure(); ++cycle)
        for (const auto& step : cycleSteps)
        {
            runUntil(start + std::chrono::milliseconds(cycle * 10000 + step.atMs));
            step.action(cycle);
        }
    editor.reset();
    tracker.stop();
    // The last changes reach the processor with the blocks that follow them.
    dispatchMessagesFor(500);
    const auto lastTracker = UdpPortState::of(port);
    audio.stop();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // The figures.
    std::vector<Sample> settled;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(settled),
                 [warmUpSeconds](const Sample& s) { return s.seconds >= warmUpSeconds; });
    ASSERT_GE(settled.size(), 3u) << "too short a run to judge";
    // A figure after the warm-up: its range, its growth (the median of the last three samples less
    // that of the first three) and the growth of its floor (the lowest of the last third of the
    // samples less the lowest of the first third). Memory that malloc keeps for reuse comes and goes
    // with what was freed last, and moves the resident memory by tens of MiB; a leak raises the
    // heap in use and the floor of the resident memory alike.
    struct Trend
    {
        double lowest, highest, growth, floorGrowth;
    };
    const auto trendOf = [&settled](double Sample::*figure) {
        std::vector<double> values;
        for (const auto& sample : settled)
            values.push_back(sample.*figure);
        const auto third = static_cast<std::ptrdiff_t>(values.size() / 3);
        return Trend{*std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
                     median({values.end() - 3, values.end()}) - median({values.begin(), values.begin() + 3}),
                     *std::min_element(values.end() - third, values.end())
                         - *std::min_element(values.begin(), values.begin() + third)};
    };
    const auto rss = trendOf(&Sample::rssMiB);
    const auto heap = trendOf(&Sample::heapMiB);
    auto durations = audio.durations();
    std::sort(durations.begin(), durations.end());
    ASSERT_FALSE(durations.empty());
    const double p999 = durations[static_cast<std::size_t>(0.999 * static_cast<double>(durations.size() - 1))];
    const double p50 = durations[durations.size() / 2];
    const double expectedBlocks = elapsed * 1000.0 / periodMs;

    std::printf("\nsummary after %s (%zu samples, %zu after the warm-up)\n", clockText(elapsed).c_str(), samples.size(),
                settled.size());
    std::string series;
    for (const auto& sample : samples)
        series += " " + std::to_string(static_cast<int>(std::lround(sample.rssMiB)));
    std::printf("  resident memory every 10 s (MiB):%s\n", series.c_str());
    const auto kept = trendOf(&Sample::keptMiB);
    std::printf("  after the warm-up: resident %.1f .. %.1f MiB, growth %.2f MiB, floor growth %.2f MiB;"
                " heap in use %.1f .. %.1f MiB, growth %.2f MiB, floor growth %.2f MiB; kept by malloc %.1f .. %.1f MiB\n",
                rss.lowest, rss.highest, rss.growth, rss.floorGrowth, heap.lowest, heap.highest, heap.growth,
                heap.floorGrowth, kept.lowest, kept.highest);
    std::printf("  threads %ld, descriptors %ld, top-level windows %d at the first sample after the warm-up\n",
                reference->threads, reference->descriptors, reference->topLevelWindows);
    std::printf("  audio: %ld blocks of %d (%.0f expected at the real-time pace), %s priority; processBlock median"
                " %.3f ms, 99.9 %% %.3f ms, worst %.3f ms, period %.3f ms\n",
                audio.blocks(), blockSize, expectedBlocks, audio.realTime() ? "real-time (SCHED_FIFO)" : "normal", p50,
                p999, static_cast<double>(durations.back()), periodMs);
    std::printf("  blocks over the period: %ld by the clock, %ld without the time spent waiting for a CPU\n",
                audio.late(), audio.lateOfItsOwn());
    for (const auto& late : audio.lateBlockList())
        std::printf("    at %s (%.2f s into its cycle): %.2f ms, %.2f ms of it waiting for a CPU; gave the CPU up %ld"
                    " times, had it taken %ld times; %ld minor and %ld major page faults\n",
                    clockText(late.seconds).c_str(), std::fmod(late.seconds, 10.0), late.ms, late.waitedMs, late.yielded,
                    late.preempted, late.minorFaults, late.majorFaults);
    std::printf("  output: peak %.1f dBFS, %ld samples over +6 dBFS, %ld not finite\n", decibels(audio.peak()),
                audio.overloaded(), audio.nonFinite());
    std::printf("  host: %ld parameter changes (%ld setups, %ld headphone models, %ld bypasses), %ld editor openings\n",
                automation.changes, automation.setupChanges, automation.modelChanges, automation.bypassChanges,
                editorOpenings);
    std::printf("  tracker: %ld OSC messages sent (%ld failed), %d socket on the port at the end, %ld dropped by the"
                " kernel, %ld bytes unread\n",
                tracker.sent(), tracker.failed(), lastTracker.sockets, lastTracker.drops, lastTracker.queued);
    std::fflush(stdout);

    EXPECT_LT(heap.growth, memoryToleranceMiB) << "heap in use";
    EXPECT_LT(rss.floorGrowth, memoryToleranceMiB) << "floor of the resident memory";
    for (const auto& sample : settled)
    {
        SCOPED_TRACE("at " + clockText(sample.seconds));
        EXPECT_EQ(sample.footprint.threads, reference->threads) << threadNames();
        EXPECT_EQ(sample.footprint.descriptors, reference->descriptors);
        EXPECT_EQ(sample.footprint.topLevelWindows, reference->topLevelWindows);
        EXPECT_EQ(sample.tracker.sockets, 1) << "the plug-in's tracker port";
    }
    EXPECT_EQ(audio.lateOfItsOwn(), 0);
    EXPECT_GT(static_cast<double>(audio.blocks()), 0.99 * expectedBlocks);
    EXPECT_EQ(audio.nonFinite(), 0);
    EXPECT_EQ(audio.overloaded(), 0);
    EXPECT_GT(audio.peak(), 0.001f) << "the output was silent throughout";
    EXPECT_GT(tracker.sent(), static_cast<long>(elapsed * 95.0));
    EXPECT_EQ(tracker.failed(), 0);
    EXPECT_EQ(lastTracker.drops, 0);
    EXPECT_EQ(RecordedXErrors::text(), "");

    // The last state, stored as a host stores a session, comes back in a fresh instance once this
    // one is gone (and has given up its tracker port): every parameter as the host shows it, and
    // the state the fresh instance saves in turn. (The host's own copy of a value may lie between
    // the plug-in's steps, so the texts are compared.)
    juce::MemoryBlock stored;
    plugin->getStateInformation(stored);
    std::vector<juce::String> texts;
    for (auto* parameter : ownParameters(*plugin))
        texts.push_back(parameter->getCurrentValueAsText());
    const auto storedXml = savedXml(*plugin);
    ASSERT_NE(storedXml, nullptr);
    plugin->releaseResources();
    plugin.reset();
    dispatchMessagesFor(200);

    auto fresh = loadPlugin();
    ASSERT_TRUE(fresh);
    fresh->setStateInformation(stored.getData(), static_cast<int>(stored.getSize()));
    dispatchMessagesFor(200);
    const auto parameters = ownParameters(*fresh);
    ASSERT_EQ(parameters.size(), texts.size());
    int differing = 0;
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ(parameters[i]->getCurrentValueAsText(), texts[i])
            << parameters[i]->getName(100) << ": the host showed " << texts[i] << " as the state was stored";
        differing += parameters[i]->getCurrentValueAsText() != texts[i] ? 1 : 0;
    }
    const auto freshXml = savedXml(*fresh);
    ASSERT_NE(freshXml, nullptr);
    const bool sameState = stateEntries(*freshXml) == stateEntries(*storedXml);
    EXPECT_TRUE(sameState) << freshXml->toString() << "\n" << storedXml->toString();
    std::printf("  state: %zu parameters restored, %d not as the host showed them when it stored the state; the"
                " fresh instance's saved state %s the stored one\n",
                parameters.size(), differing, sameState ? "equals" : "DIFFERS FROM");
    std::fflush(stdout);
}
