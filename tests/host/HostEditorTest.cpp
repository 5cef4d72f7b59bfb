// The hosted VST3's editor as a DAW shows it: the host's window for the plug-in's view on the screen,
// the plug-in's own window embedded in it, resized by the host and closed, round after round while
// audio runs on another thread. Needs an X display; CTest runs it under its own Xvfb.

#include "tests/host/HostSupport.h"
#include "tests/host/HostWindow.h"
#include "tests/support/DataSets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using namespace quolt::mirova::test;

constexpr int designWidth = 888;
constexpr int designHeight = 528;
// Long enough for the plug-in's timers (the 50 ms screen watch among them) to run after a change.
constexpr int settleMs = 80;

juce::Rectangle<int> screenArea() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea; }

// The scale kept in the preferences file (NaN when there is none).
float preferredScale(const juce::File& preferences)
{
    if (const auto xml = juce::parseXML(preferences))
        if (const auto* scale = xml->getChildByName("scaleFactor"))
            return static_cast<float>(scale->getDoubleAttribute("Value", std::nan("")));
    return std::nanf("");
}

void setPreferredScale(const juce::File& preferences, float scale)
{
    auto xml = juce::parseXML(preferences);
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement>("Preferences");
    auto* entry = xml->getChildByName("scaleFactor");
    if (entry == nullptr)
        entry = xml->createNewChildElement("scaleFactor");
    entry->setAttribute("Value", static_cast<double>(scale));
    ASSERT_TRUE(preferences.getParentDirectory().createDirectory());
    ASSERT_TRUE(xml->writeTo(preferences));
}

juce::File preferencesFile()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
        .getChildFile("Veltran/VESKA/preferences.xml");
}

// What the process writes to its error output while this lives.
class CapturedErrorOutput
{
public:
    CapturedErrorOutput() : file(std::tmpfile())
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        dup2(fileno(file), STDERR_FILENO);
    }
    ~CapturedErrorOutput()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::fclose(file);
    }
    CapturedErrorOutput(const CapturedErrorOutput&) = delete;
    CapturedErrorOutput& operator=(const CapturedErrorOutput&) = delete;

    std::string text() const
    {
        std::fflush(stderr);
        std::string captured;
        std::rewind(file);
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            captured.push_back(static_cast<char>(c));
        return captured;
    }

private:
    std::FILE* file;
    int saved = -1;
};

// The host's audio thread: 12 channels of noise, block after block at about the real-time pace.
class AudioThread
{
public:
    AudioThread(juce::AudioPluginInstance& plugin_, int blockSize_)
        : plugin(plugin_), blockSize(blockSize_), thread([this] { run(); })
    {
    }
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    int blocks() const { return processed; }
    float peak() const { return loudest; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(12, blockSize);
        juce::MidiBuffer midi;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        while (!stopping)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int s = 0; s < blockSize; ++s)
                    buffer.setSample(c, s, noise(random));
            plugin.processBlock(buffer, midi);
            loudest = std::max(loudest.load(), buffer.getMagnitude(0, 0, blockSize));
            ++processed;
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    }

    juce::AudioPluginInstance& plugin;
    const int blockSize;
    std::atomic<bool> stopping{false};
    std::atomic<int> processed{0};
    std::atomic<float> loudest{0.0f};
    std::thread thread;
};

// The host's own look at the X server, as a window manager or screenshot tool has it.
class XServerView
{
public:
    XServerView() : display(XOpenDisplay(nullptr)) {}
    ~XServerView()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    // The size of the viewable window embedded two levels below the host's window (in the host's
    // embedding window): the plug-in's own window. Empty while there is none.
    std::optional<juce::Point<int>> embeddedWindowSize(juce::Component& hostWindow) const
    {
        if (const auto window = embeddedWindow(hostWindow))
            return juce::Point<int>(window->second.width, window->second.height);
        return {};
    }

    // The plug-in's window as a coarse grid of mean brightness (0 to 255), one cell per 12 by 12
    // canvas pixels at every size: the same grid at every scale when the view is drawn scaled.
    // Empty while there is no such window.
    static constexpr int gridColumns = 74;
    static constexpr int gridRows = 44;
    std::optional<std::vector<double>> brightnessGrid(juce::Component& hostWindow) const
    {
        const auto window = embeddedWindow(hostWindow);
        if (!window)
            return {};
        const int width = window->second.width;
        const int height = window->second.height;
        XImage* image = XGetImage(display, window->first, 0, 0, static_cast<unsigned int>(width),
                                  static_cast<unsigned int>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        std::vector<double> sums(gridColumns * gridRows, 0.0);
        std::vector<int> counts(gridColumns * gridRows, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = XGetPixel(image, x, y);
                const auto cell = static_cast<std::size_t>((y * gridRows / height) * gridColumns + x * gridColumns / width);
                sums[cell] += (((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)) / 3.0;
                ++counts[cell];
            }
        XDestroyImage(image);
        for (std::size_t cell = 0; cell < sums.size(); ++cell)
            sums[cell] /= std::max(counts[cell], 1);
        return sums;
    }

    // The windows on the screen's root, of every client: the host's and the plug-in's alike.
    int topLevelWindowCount() const
    {
        return display != nullptr ? static_cast<int>(childrenOf(DefaultRootWindow(display)).size()) : 0;
    }

private:
    std::vector<Window> childrenOf(Window window) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            found.assign(children, children + count);
            XFree(children);
        }
        return found;
    }

    std::optional<std::pair<Window, XWindowAttributes>> embeddedWindow(juce::Component& hostWindow) const
    {
        auto* peer = hostWindow.getPeer();
        if (display == nullptr || peer == nullptr)
            return {};
        for (const auto child : childrenOf(reinterpret_cast<Window>(peer->getNativeHandle())))
            for (const auto grandChild : childrenOf(child))
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, grandChild, &attributes) != 0 && attributes.map_state == IsViewable)
                    return std::pair{grandChild, attributes};
            }
        return {};
    }

    Display* display;
};

juce::String sizeText(int width, int height) { return juce::String(width) + "x" + juce::String(height); }

// The host's view, its window on the screen and the plug-in's window embedded in it all show the
// size. The plug-in's window reaches it once the host's loop has run the plug-in's messages; the
// host then sees that change too before anything else happens.
void expectShown(const XServerView& server, HostWindow& window, int width, int height)
{
    const auto expected = sizeText(width, height);
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (server.embeddedWindowSize(window) != juce::Point<int>(width, height)
           && juce::Time::getMillisecondCounter() < deadline)
        dispatchMessagesFor(5);
    dispatchMessagesFor(settleMs);
    const auto embedded = server.embeddedWindowSize(window).value_or(juce::Point<int>());
    EXPECT_EQ(sizeText(embedded.x, embedded.y), expected) << "the plug-in's own window";
    EXPECT_EQ(sizeText(window.view->getWidth(), window.view->getHeight()), expected);
    EXPECT_EQ(sizeText(window.getWidth(), window.getHeight()), expected);
    const auto onScreen = window.getPeer()->getBounds();
    EXPECT_EQ(sizeText(onScreen.getWidth(), onScreen.getHeight()), expected);
}

}

// A size asked by the host and the size the plug-in settles on: the editor keeps the canvas's
// aspect ratio between half and twice the canvas, and its width becomes the preferred scale.
struct HostResize
{
    int width;
    int height;
    int expectedWidth;
    int expectedHeight;
};

TEST(HostEditorWindowTest, OpensResizesAndClosesManyTimesWithAudioRunningAndLeavesNothingBehind)
{
    if (!haveScreen())
        GTEST_SKIP() << "needs an X display; CTest runs this under its own Xvfb (test veska_host_editor_window)";
    if (screenArea().getWidth() <= 2 * designWidth || screenArea().getHeight() <= 2 * designHeight)
        GTEST_SKIP() << "needs a screen larger than twice the canvas; this one is " << screenArea().toString();

    const RecordedXErrors xErrors;
    const quolt::mirova::test::DataSet data(quolt::mirova::test::noise::contents({48000}));
    const quolt::mirova::test::ScopedDataFolder folder(data.directory());
    // The user left the editor at 1.25 last time.
    const auto preferences = preferencesFile();
    ASSERT_NO_FATAL_FAILURE(setPreferredScale(preferences, 1.25f));

    auto plugin = quolt::mirova::test::loadPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_NO_FATAL_FAILURE(useFreeTrackerPort(*plugin));
    using Set = juce::AudioChannelSet;
    ASSERT_TRUE(plugin->setBusesLayout(quolt::mirova::test::layoutOf(Set::create7point1point4(), Set::stereo())));
    auto* setup = quolt::mirova::test::hostedParameter(*plugin, "setup");
    ASSERT_NE(setup, nullptr);
    setup->setValueNotifyingHost(setup->getValueForText("7.1.4"));
    constexpr int blockSize = 512;
    plugin->prepareToPlay(48000.0, blockSize);

    const std::vector<HostResize> resizes{
        {888, 528, 888, 528},
        {1332, 792, 1332, 792},
        {444, 264, 444, 264},
        {1000, 700, 1000, 595},   // taller than the canvas: the height follows the width
        // Wider: the width follows the height (1010 by 600), then the height the scale of that width.
        {1200, 600, 1010, 601},
        {100, 100, 444, 264},     // below the smallest scale
        {screenArea().getWidth(), screenArea().getHeight(), 1776, 1056}, // the whole screen: the largest scale
        {1554, 924, 1554, 924},
    };
    const auto& last = resizes.back();

    const XServerView server;
    const Footprint beforeEditor = Footprint::now();
    const CapturedErrorOutput errors;
    AudioThread audio(*plugin, blockSize);
    std::optional<Footprint> afterFirstRound;
    int xWindowsAfterFirstRound = 0;

    // The plug-in's picture at each size of the first and last rounds against its picture at the
    // canvas size: the same picture, only larger or smaller, so the view is drawn scaled.
    std::optional<std::vector<double>> atCanvasSize;
    const auto expectDrawnScaled = [&server, &atCanvasSize](HostWindow& window) {
        // Until the plug-in has painted after the resize, its window is black.
        std::optional<std::vector<double>> grid;
        const auto painted = [](const std::vector<double>& cells) {
            return *std::max_element(cells.begin(), cells.end()) > 100.0;
        };
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        while (!((grid = server.brightnessGrid(window)) && painted(*grid)) && juce::Time::getMillisecondCounter() < deadline)
            dispatchMessagesFor(20);
        ASSERT_TRUE(grid && painted(*grid)) << "the plug-in's window shows nothing";
        // The first paint after a resize may still be under way.
        dispatchMessagesFor(100);
        grid = server.brightnessGrid(window);
        ASSERT_TRUE(grid);
        if (!atCanvasSize)
        {
            atCanvasSize = grid;
            return;
        }
        double difference = 0.0;
        for (std::size_t cell = 0; cell < grid->size(); ++cell)
            difference += std::abs((*grid)[cell] - (*atCanvasSize)[cell]);
        // Drawn unscaled, at the canvas size in a corner of a window twice as large, differs by about 30.
        EXPECT_LT(difference / static_cast<double>(grid->size()), 8.0) << "mean brightness difference per cell";
    };

    constexpr int rounds = 25;
    for (int round = 0; round < rounds && !testing::Test::HasFailure(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        {
            HostWindow window(*plugin);
            ASSERT_NE(window.view, nullptr);
            ASSERT_NE(window.getPeer(), nullptr);
            // The first opening restores the preferred scale, the others the size the last round left.
            if (round == 0)
                expectShown(server, window, 1110, 660);
            else
                expectShown(server, window, last.expectedWidth, last.expectedHeight);

            for (const auto& resize : resizes)
            {
                SCOPED_TRACE("host asks " + sizeText(resize.width, resize.height).toStdString());
                window.view->setSize(resize.width, resize.height);
                expectShown(server, window, resize.expectedWidth, resize.expectedHeight);
                if (round == 0 || round == rounds - 1)
                    expectDrawnScaled(window);
                EXPECT_NEAR(preferredScale(preferences), static_cast<float>(resize.expectedWidth) / designWidth, 1e-4f);
            }
        }
        dispatchMessagesFor(settleMs);
        if (round == 0)
        {
            afterFirstRound = Footprint::now();
            xWindowsAfterFirstRound = server.topLevelWindowCount();
        }
    }

    // Whatever closing leaves to finish on its own has a moment to do so.
    ASSERT_TRUE(afterFirstRound);
    for (int wait = 0; wait < 20 && !(Footprint::now() == *afterFirstRound); ++wait)
        dispatchMessagesFor(100);
    const auto afterAllRounds = Footprint::now();
    EXPECT_EQ(afterAllRounds.threads, afterFirstRound->threads) << threadNames();
    EXPECT_EQ(afterAllRounds.descriptors, afterFirstRound->descriptors);
    EXPECT_EQ(afterAllRounds.topLevelWindows, beforeEditor.topLevelWindows);
    EXPECT_EQ(server.topLevelWindowCount(), xWindowsAfterFirstRound);
    EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    EXPECT_NEAR(preferredScale(preferences), static_cast<float>(last.expectedWidth) / designWidth, 1e-4f);

    // The audio never stopped rendering.
    audio.stop();
    EXPECT_GT(audio.blocks(), rounds * 10);
    EXPECT_GT(audio.peak(), 0.01f);
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(RecordedXErrors::text(), "");

    plugin->releaseResources();
    plugin.reset();
    dispatchMessagesFor(settleMs);
}

// The largest scale does not fit a screen 1600 wide: the editor opens a step smaller, and a host
// asking for the largest size gets that step too, in its window as in the preferences.
TEST(HostEditorWindowTest, OnAScreenTooSmallForTheLargestScaleStaysAStepSmaller)
{
    if (!haveScreen())
        GTEST_SKIP() << "needs an X display; CTest runs this under its own Xvfb (test veska_host_editor_small_screen)";
    const auto screen = screenArea();
    if (screen.getWidth() <= 1554 || screen.getWidth() > 2 * designWidth || screen.getHeight() <= 924)
        GTEST_SKIP() << "needs a screen from 1555 to 1776 wide and over 924 high; this one is " << screen.toString();

    const RecordedXErrors xErrors;
    const auto preferences = preferencesFile();
    ASSERT_NO_FATAL_FAILURE(setPreferredScale(preferences, 2.0f));
    auto plugin = quolt::mirova::test::loadPlugin();
    ASSERT_TRUE(plugin);
    const XServerView server;
    {
        HostWindow window(*plugin);
        ASSERT_NE(window.view, nullptr);
        expectShown(server, window, 1554, 924);
        EXPECT_NEAR(preferredScale(preferences), 1.75f, 1e-4f);

        window.view->setSize(1776, 1056);
        expectShown(server, window, 1554, 924);
        EXPECT_NEAR(preferredScale(preferences), 1.75f, 1e-4f);
    }
    dispatchMessagesFor(settleMs);
    EXPECT_EQ(RecordedXErrors::text(), "");
}
