// bench-editor: what the open editor costs.
//
//   bench-editor [--seconds S] [--rounds R] [--xvfb-pid PID]
//       Renders a 7.1.4 programme in real time (48 kHz, 512-sample blocks) from an audio thread of
//       its own, and alternates the editor closed / open at scale 1 / open at scale 2 in a window,
//       S seconds each (default 10), R rounds (default 2), closing with a closed phase. Prints per
//       phase the message thread's CPU (% of one core), the whole process's, the X server's when
//       its pid is given, and the audio thread's CPU per block, each with its ratio to the closed
//       phases. Then, for each scale, the area repainted while only the meters move: every paint's
//       clip region is sampled on a 4-pixel grid and split into cells inside a meter and outside.
//       Needs DISPLAY and a data set (VESKA_DATA_DIR) with 48 kHz files.
//   bench-editor feed FIFO
//       Writes the same 12-channel programme, interleaved 32-bit float at 48 kHz, into FIFO at real
//       time pace in 512-frame writes; reopens it whenever the reader goes away. It paces an ALSA
//       capture that reads the FIFO (the `file` plug-in's infile over the `null` device).
//   bench-editor state
//       Prints the plug-in state, base64, with the 7.1.4 setup selected (for the standalone's
//       settings file).
//   bench-editor tracker [--seconds S]
//       What a head tracker costs, editor closed: the same real-time 7.1.4 rendering with no tracker,
//       then an ADM-OSC tracker on the OSC port at 1 kHz and at 100 Hz turning the head the same way
//       (yaw +-45 degrees at 0.2 Hz, pitch +-10), then no tracker again, S seconds each (default 10).
//       Prints the message thread's CPU (% of one core), the whole process's (the sender thread
//       included) and the audio thread's CPU per block, with ratios against the no-tracker phases.
//       Needs a data set (VESKA_DATA_DIR) with 48 kHz files; no display.

#include "editor/Editor.h"
#include "plugin/Processor.h"
#include "tools/bench-editor/XErrors.h"
#include "vellUI/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

using namespace quolt::mirova;

constexpr int kChannels = 12;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr auto kBlockPeriod = std::chrono::nanoseconds(static_cast<long long>(1e9 * kBlock / kRate));

// Noise under a slow envelope of its own on each channel (0.2 to 1 Hz), peaks near -6 dBFS, so
// every meter keeps moving as with programme material.
class Programme {
public:
    Programme() { updateEnvelopes(); }
    float next(int channel)
    {
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        return white * envelopes[static_cast<std::size_t>(channel)];
    }
    void advance()
    {
        // The envelopes change slowly enough to be stepped every 256 frames (5 ms).
        if (++frame % 256 == 0) {
            updateEnvelopes();
        }
    }

private:
    void updateEnvelopes()
    {
        const double t = static_cast<double>(frame) / kRate;
        for (int c = 0; c < kChannels; ++c) {
            envelopes[static_cast<std::size_t>(c)] =
                static_cast<float>(0.55 + 0.45 * std::sin(2.0 * M_PI * (0.2 + 0.07 * c) * t + c));
        }
    }

    std::uint32_t seed = 1;
    std::uint64_t frame = 0;
    std::array<float, kChannels> envelopes{};
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// utime + stime of a process from /proc, or -1 when it cannot be read.
double procCpuSeconds(pid_t pid)
{
    if (pid <= 0) {
        return -1.0;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    // Fields after the command name, counted from the state (field 3): utime is 14, stime 15.
    std::vector<std::string> fields;
    std::size_t pos = close + 2;
    while (pos < text.size()) {
        const auto end = text.find(' ', pos);
        fields.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    if (fields.size() < 13) {
        return -1.0;
    }
    const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ---- feed ----------------------------------------------------------------------------------------

int feed(const char* path)
{
    signal(SIGPIPE, SIG_IGN);
    Programme programme;
    std::vector<float> block(static_cast<std::size_t>(kBlock * kChannels));
    for (;;) {
        const int fd = open(path, O_WRONLY);
        if (fd < 0) {
            std::perror(path);
            return 1;
        }
        auto deadline = std::chrono::steady_clock::now();
        for (;;) {
            for (int frame = 0; frame < kBlock; ++frame, programme.advance()) {
                for (int c = 0; c < kChannels; ++c) {
                    block[static_cast<std::size_t>(frame * kChannels + c)] = programme.next(c);
                }
            }
            const auto bytes = static_cast<ssize_t>(block.size() * sizeof(float));
            if (write(fd, block.data(), static_cast<std::size_t>(bytes)) != bytes) {
                break;
            }
            deadline += kBlockPeriod;
            const auto now = std::chrono::steady_clock::now();
            // A reader that stalled (device set-up) resumes at real time instead of catching up.
            if (now - deadline > 4 * kBlockPeriod) {
                deadline = now;
            }
            std::this_thread::sleep_until(deadline);
        }
        close(fd);
    }
}

// ---- the processor ---------------------------------------------------------------------------------

// Selects the 12-channel setup; false when there is none.
bool select714(Processor& processor)
{
    const auto& setups = processor.getSpeakerSetups();
    const auto found = std::find_if(setups.begin(), setups.end(),
                                    [](const auto& setup) { return setup.speakers.size() == kChannels; });
    if (found == setups.end()) {
        return false;
    }
    auto* parameter = processor.getAudioProcessorValueTreeState().getParameter("setup");
    parameter->setValueNotifyingHost(
        parameter->convertTo0to1(static_cast<float>(std::distance(setups.begin(), found))));
    return true;
}

int printState()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    if (!select714(processor)) {
        std::fprintf(stderr, "no 12-channel setup\n");
        return 1;
    }
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    std::printf("%s\n", state.toBase64Encoding().toRawUTF8());
    return 0;
}

// Selects 7.1.4 with 12 inputs and prepares the processor for 48 kHz; false (with the reason on
// stderr) when it cannot render.
bool prepare714(Processor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    if (!select714(processor) || !processor.setBusesLayout(layout)) {
        std::fprintf(stderr, "no 12-channel setup\n");
        return false;
    }
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);
    if (processor.getAnalyzer() == nullptr) {
        std::fprintf(stderr, "no engine for 7.1.4 at 48 kHz: is VESKA_DATA_DIR a data set with 48 kHz files?\n");
        return false;
    }
    return true;
}

// Renders the programme at real time pace; records the thread CPU time of every processBlock.
class AudioThread {
public:
    AudioThread(Processor& processor_, std::size_t capacity) : processor(processor_), cpuNs(capacity)
    {
        thread = std::thread([this] { run(); });
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }
    std::size_t blocks() const { return count.load(std::memory_order_acquire); }
    // CPU per block, in microseconds, of the blocks [from, to).
    std::vector<double> cpuMicroseconds(std::size_t from, std::size_t to) const
    {
        std::vector<double> values;
        for (auto i = from; i < to && i < cpuNs.size(); ++i) {
            values.push_back(1e-3 * static_cast<double>(cpuNs[i]));
        }
        return values;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(kChannels, kBlock);
        juce::MidiBuffer midi;
        Programme programme;
        auto deadline = std::chrono::steady_clock::now();
        while (!stop) {
            for (int frame = 0; frame < kBlock; ++frame, programme.advance()) {
                for (int c = 0; c < kChannels; ++c) {
                    buffer.setSample(c, frame, programme.next(c));
                }
            }
            const double start = threadCpuSeconds();
            processor.processBlock(buffer, midi);
            const double used = threadCpuSeconds() - start;
            const auto index = count.load(std::memory_order_relaxed);
            if (index < cpuNs.size()) {
                cpuNs[index] = static_cast<std::int64_t>(used * 1e9);
                count.store(index + 1, std::memory_order_release);
            }
            deadline += kBlockPeriod;
            std::this_thread::sleep_until(deadline);
        }
    }

    Processor& processor;
    std::vector<std::int64_t> cpuNs;
    std::atomic<std::size_t> count{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

// ---- the window ------------------------------------------------------------------------------------

// The editor's window. While recording, every paint's clip region is sampled on a grid of cells and
// each cell it touches counts as repainted, inside a meter or outside all of them.
class ProbeWindow final : public juce::Component {
public:
    explicit ProbeWindow(Editor& editor_) : editor(editor_)
    {
        setSize(editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    ~ProbeWindow() override { removeChildComponent(&editor); }

    void record()
    {
        meters.clear();
        collectMeters(editor);
        paints = 0;
        cellsInMeters = 0;
        cellsOutside = 0;
        outsideBounds = {};
        recording = true;
    }
    void stopRecording() { recording = false; }

    int paints = 0;
    long long cellsInMeters = 0;
    long long cellsOutside = 0;
    juce::Rectangle<int> outsideBounds;
    std::vector<juce::Rectangle<int>> meters;
    static constexpr int cell = 4;

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        if (!recording) {
            return;
        }
        ++paints;
        const auto clip = g.getClipBounds();
        for (int y = clip.getY() / cell * cell; y < clip.getBottom(); y += cell) {
            for (int x = clip.getX() / cell * cell; x < clip.getRight(); x += cell) {
                const juce::Rectangle<int> c(x, y, cell, cell);
                if (!g.clipRegionIntersects(c)) {
                    continue;
                }
                const bool inMeter = std::any_of(meters.begin(), meters.end(),
                                                 [&c](const auto& m) { return m.intersects(c); });
                if (inMeter) {
                    ++cellsInMeters;
                } else {
                    ++cellsOutside;
                    outsideBounds = outsideBounds.isEmpty() ? c : outsideBounds.getUnion(c);
                }
            }
        }
    }
    void resized() override { editor.setBounds(getLocalBounds()); }

private:
    void collectMeters(juce::Component& parent)
    {
        for (auto* child : parent.getChildren()) {
            if (dynamic_cast<quolt::vellUI::Meter*>(child) != nullptr && child->isShowing()) {
                meters.push_back(getLocalArea(child, child->getLocalBounds()));
            }
            collectMeters(*child);
        }
    }

    Editor& editor;
    bool recording = false;
};

void runMessageLoop(double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
    while (juce::Time::getMillisecondCounterHiRes() < end) {
        juce::dispatchNextMessageOnSystemQueue(false);
    }
}

struct Phase {
    float scale = 0.0f; // 0: editor closed
    double messageCpu = 0, processCpu = 0, xCpu = -1, wall = 0;
    std::vector<double> audioMicroseconds;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

class Bench {
public:
    Bench(Processor& processor_, pid_t xvfb_) : processor(processor_), xvfb(xvfb_) {}

    void open(float scale)
    {
        processor.getPersistentPropertySet().getScaleFactorValue().set(scale);
        editor = std::make_unique<Editor>(processor, processor, processor.getFactory());
        window = std::make_unique<ProbeWindow>(*editor);
    }
    void close()
    {
        window.reset();
        editor.reset();
    }

    Phase measure(float scale, double seconds, AudioThread& audio)
    {
        if (scale > 0.0f) {
            open(scale);
        }
        runMessageLoop(1.0); // the window shows and settles
        Phase phase;
        phase.scale = scale;
        const auto firstBlock = audio.blocks();
        const double message0 = threadCpuSeconds(), process0 = processCpuSeconds(), x0 = procCpuSeconds(xvfb);
        const double wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop(seconds);
        phase.wall = 1e-3 * (juce::Time::getMillisecondCounterHiRes() - wall0);
        phase.messageCpu = threadCpuSeconds() - message0;
        phase.processCpu = processCpuSeconds() - process0;
        if (x0 >= 0.0) {
            phase.xCpu = procCpuSeconds(xvfb) - x0;
        }
        phase.audioMicroseconds = audio.cpuMicroseconds(firstBlock, audio.blocks());
        if (scale > 0.0f) {
            close();
        }
        runMessageLoop(0.5);
        return phase;
    }

    void repaintCheck(float scale, double seconds)
    {
        open(scale);
        runMessageLoop(1.0);
        window->record();
        runMessageLoop(seconds);
        window->stopRecording();
        const double cellArea = ProbeWindow::cell * ProbeWindow::cell;
        long long meterArea = 0;
        for (const auto& m : window->meters) {
            meterArea += static_cast<long long>(m.getWidth()) * m.getHeight();
        }
        const double windowArea = static_cast<double>(window->getWidth()) * window->getHeight();
        const double perPaintInside = window->paints > 0 ? cellArea * static_cast<double>(window->cellsInMeters) / window->paints : 0.0;
        const double perPaintOutside = window->paints > 0 ? cellArea * static_cast<double>(window->cellsOutside) / window->paints : 0.0;
        std::printf("scale %.0f: %d paints in %.0f s (%.1f/s); window %dx%d, %zu meters covering %lld px\n", scale,
                    window->paints, seconds, window->paints / seconds, window->getWidth(), window->getHeight(),
                    window->meters.size(), meterArea);
        std::printf("  repainted per paint: %.0f px in meters, %.0f px outside (%.2f %% of the window)\n",
                    perPaintInside, perPaintOutside, 100.0 * perPaintOutside / windowArea);
        if (!window->outsideBounds.isEmpty()) {
            const auto& b = window->outsideBounds;
            std::printf("  cells outside the meters lie within x %d..%d, y %d..%d (grid edges around meters "
                        "count here)\n", b.getX(), b.getRight(), b.getY(), b.getBottom());
        }
        close();
        runMessageLoop(0.5);
    }

private:
    Processor& processor;
    pid_t xvfb;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<ProbeWindow> window;
};

const char* phaseName(float scale)
{
    return scale == 0.0f ? "closed " : scale == 1.0f ? "scale 1" : "scale 2";
}

int bench(double seconds, int rounds, pid_t xvfb)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench-editor needs a display (DISPLAY), e.g. Xvfb\n");
        return 77;
    }
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    if (!prepare714(processor)) {
        return 1;
    }

    std::vector<float> order;
    for (int r = 0; r < rounds; ++r) {
        order.insert(order.end(), {0.0f, 1.0f, 2.0f});
    }
    order.push_back(0.0f);
    const double total = (seconds + 1.5) * static_cast<double>(order.size()) + 4.0 * seconds + 20.0;
    std::vector<Phase> phases;
    {
        AudioThread audio(processor, static_cast<std::size_t>(total * kRate / kBlock));
        Bench bench(processor, xvfb);
        runMessageLoop(2.0);
        for (const float scale : order) {
            phases.push_back(bench.measure(scale, seconds, audio));
            std::fprintf(stderr, "  %s done\n", phaseName(scale));
        }

        std::printf("\nEditor cost, 7.1.4 at 48 kHz / %d, %.0f s per phase (block period %.0f us)\n", kBlock, seconds,
                    1e6 * kBlock / kRate);
        std::vector<double> closedMessage, closedProcess, closedMedian, closedMean;
        for (const auto& p : phases) {
            if (p.scale == 0.0f) {
                closedMessage.push_back(100.0 * p.messageCpu / p.wall);
                closedProcess.push_back(100.0 * p.processCpu / p.wall);
                closedMedian.push_back(median(p.audioMicroseconds));
                closedMean.push_back(mean(p.audioMicroseconds));
            }
        }
        const double refMessage = mean(closedMessage), refProcess = mean(closedProcess),
                     refMedian = mean(closedMedian), refMean = mean(closedMean);
        const double periodMicroseconds = 1e6 * kBlock / kRate;
        std::printf("%-8s %18s %18s %11s %36s\n", "phase", "message thread %", "process %", "X server %",
                    "audio thread us/block: median, mean");
        for (const auto& p : phases) {
            const double message = 100.0 * p.messageCpu / p.wall;
            const double process = 100.0 * p.processCpu / p.wall;
            const double audioMedian = median(p.audioMicroseconds), audioMean = mean(p.audioMicroseconds);
            std::printf("%-8s %8.2f (x%5.1f) %8.2f (x%5.1f) ", phaseName(p.scale), message, message / refMessage, process,
                        process / refProcess);
            if (p.xCpu >= 0.0) {
                std::printf("%11.2f ", 100.0 * p.xCpu / p.wall);
            } else {
                std::printf("%11s ", "-");
            }
            std::printf("%8.1f (x%4.2f) %8.1f (x%4.2f, %4.1f %% of the period) %zu blocks\n", audioMedian,
                        audioMedian / refMedian, audioMean, audioMean / refMean, 100.0 * audioMean / periodMicroseconds,
                        p.audioMicroseconds.size());
        }
        std::printf("(%% of one core; ratios against the mean of the closed phases)\n\n");

        std::printf("Repainted area while only the meters move (%.0f s each):\n", seconds / 2);
        bench.repaintCheck(1.0f, seconds / 2);
        bench.repaintCheck(2.0f, seconds / 2);
    }
    processor.releaseResources();
    return 0;
}

// Sends /adm/lis/ypr (three float32) to the port at the rate, on a thread of its own.
class TrackerSender {
public:
    TrackerSender(int port, double rate) : period(std::chrono::nanoseconds(static_cast<long long>(1e9 / rate)))
    {
        thread = std::thread([this, port] { run(port); });
    }
    ~TrackerSender()
    {
        stop = true;
        thread.join();
    }
    long sent() const { return count.load(); }

private:
    static void putFloat(std::vector<std::uint8_t>& bytes, float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }

    void run(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string head("/adm/lis/ypr\0\0\0\0,fff\0\0\0\0", 24);
        const auto start = std::chrono::steady_clock::now();
        auto deadline = start;
        while (!stop) {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::vector<std::uint8_t> bytes(head.begin(), head.end());
            putFloat(bytes, static_cast<float>(45.0 * std::sin(2.0 * M_PI * 0.2 * t)));
            putFloat(bytes, static_cast<float>(10.0 * std::sin(2.0 * M_PI * 0.13 * t)));
            putFloat(bytes, 0.0f);
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++count;
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
        ::close(fd);
    }

    std::chrono::nanoseconds period;
    std::atomic<long> count{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

int trackerBench(double seconds)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    if (!prepare714(processor)) {
        return 1;
    }
    auto& receiver = processor.getHeadTracking().getOscReceiver();
    int port = 0;
    for (int candidate = 47001; candidate < 47100 && port == 0; ++candidate) {
        receiver.setPort(static_cast<unsigned long>(candidate));
        port = receiver.connect() ? candidate : 0;
    }
    if (port == 0) {
        std::fprintf(stderr, "no free UDP port\n");
        return 1;
    }

    struct TrackerPhase {
        double rate;  // 0: no tracker
        double messageCpu, processCpu, wall;
        long sent;
        std::vector<double> audioMicroseconds;
    };
    std::vector<TrackerPhase> phases;
    const double rates[] = {0.0, 1000.0, 100.0, 0.0};
    {
        AudioThread audio(processor, static_cast<std::size_t>((seconds + 7.0) * 4 * kRate / kBlock));
        runMessageLoop(2.0);
        for (const double rate : rates) {
            std::unique_ptr<TrackerSender> sender;
            if (rate > 0.0) {
                sender = std::make_unique<TrackerSender>(port, rate);
            }
            runMessageLoop(1.0);
            const auto firstBlock = audio.blocks();
            const double message0 = threadCpuSeconds(), process0 = processCpuSeconds();
            const double wall0 = juce::Time::getMillisecondCounterHiRes();
            const long sent0 = sender ? sender->sent() : 0;
            runMessageLoop(seconds);
            TrackerPhase phase{rate, threadCpuSeconds() - message0, processCpuSeconds() - process0,
                               1e-3 * (juce::Time::getMillisecondCounterHiRes() - wall0),
                               sender ? sender->sent() - sent0 : 0, audio.cpuMicroseconds(firstBlock, audio.blocks())};
            phases.push_back(std::move(phase));
            sender.reset();
            // Past the tracker's time-out, so that the next phase starts untracked.
            runMessageLoop(rate > 0.0 ? 5.5 : 0.5);
            std::fprintf(stderr, "  %.0f Hz done\n", rate);
        }
    }
    processor.releaseResources();

    double refMessage = 0, refProcess = 0, refMedian = 0, refMean = 0;
    int references = 0;
    for (const auto& p : phases) {
        if (p.rate == 0.0) {
            refMessage += 100.0 * p.messageCpu / p.wall;
            refProcess += 100.0 * p.processCpu / p.wall;
            refMedian += median(p.audioMicroseconds);
            refMean += mean(p.audioMicroseconds);
            ++references;
        }
    }
    refMessage /= references;
    refProcess /= references;
    refMedian /= references;
    refMean /= references;
    std::printf("\nHead tracker cost, editor closed, 7.1.4 at 48 kHz / %d, %.0f s per phase\n", kBlock, seconds);
    std::printf("%-10s %10s %20s %20s %36s\n", "tracker", "messages", "message thread %", "process %",
                "audio thread us/block: median, mean");
    for (const auto& p : phases) {
        const double message = 100.0 * p.messageCpu / p.wall, process = 100.0 * p.processCpu / p.wall;
        const double audioMedian = median(p.audioMicroseconds), audioMean = mean(p.audioMicroseconds);
        char name[32];
        std::snprintf(name, sizeof name, p.rate > 0.0 ? "%.0f Hz" : "none", p.rate);
        std::printf("%-10s %10ld %9.2f (x%6.2f) %9.2f (x%6.2f) %8.1f (x%4.2f) %8.1f (x%4.2f)\n", name, p.sent, message,
                    message / refMessage, process, process / refProcess, audioMedian, audioMedian / refMedian,
                    audioMean, audioMean / refMean);
    }
    std::printf("(%% of one core; ratios against the mean of the no-tracker phases)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "feed") == 0) {
        return feed(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "state") == 0) {
        return printState();
    }
    if (argc >= 2 && std::strcmp(argv[1], "tracker") == 0) {
        const double seconds = argc >= 4 && std::strcmp(argv[2], "--seconds") == 0 ? std::max(1.0, std::atof(argv[3])) : 10.0;
        return trackerBench(seconds);
    }
    double seconds = 10.0;
    int rounds = 2;
    pid_t xvfb = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds") {
            seconds = std::max(1.0, std::atof(argv[i + 1]));
        } else if (name == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (name == "--xvfb-pid") {
            xvfb = static_cast<pid_t>(std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "usage: bench-editor [--seconds S] [--rounds R] [--xvfb-pid PID] | feed FIFO | state | "
                                 "tracker [--seconds S]\n");
            return 2;
        }
    }
    return bench(seconds, rounds, xvfb);
}
