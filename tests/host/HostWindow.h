#pragma once

// What the tests that show the hosted editor share: the host's window for the plug-in's view, the
// X errors and the process's footprint while it comes and goes, and a tracker port of its own.
// Needs an X display.

#include "tests/host/HostSupport.h"
#include "tests/processor/Helpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace quolt::mirova::test
{

inline bool haveScreen()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0'
        && !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// The host's window for the plug-in: a top-level window holding the host side of the VST3 view
// (which embeds the plug-in's own window once it shows) and following its size, as a DAW's does.
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow(juce::AudioPluginInstance& plugin) : view(plugin.createEditorIfNeeded())
    {
        if (view == nullptr)
            return;
        addAndMakeVisible(*view);
        setBounds(0, 0, view->getWidth(), view->getHeight());
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    // Closing: the window hides and the loop runs before the view goes, as a DAW's window closes.
    // JUCE's host-side embedding answers each configure event of the embedded window with an
    // asynchronous call on itself; deleting a view that still shows can leave one pending for a
    // deleted object.
    ~HostWindow() override
    {
        setVisible(false);
        dispatchMessagesFor(100);
        view.reset();
    }

    void childBoundsChanged(juce::Component*) override { setSize(view->getWidth(), view->getHeight()); }

    std::unique_ptr<juce::AudioProcessorEditor> view;
};

// The names of the process's threads, for a message.
inline std::string threadNames()
{
    std::string names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        names += juce::File(task.path().string() + "/comm").loadFileAsString().trim().toStdString() + "; ";
    return names;
}

struct Footprint
{
    long threads = 0;
    long descriptors = 0;
    int topLevelWindows = 0;

    static Footprint now()
    {
        return {countEntries("/proc/self/task"), countEntries("/proc/self/fd"), juce::Desktop::getInstance().getNumComponents()};
    }
    bool operator==(const Footprint& other) const
    {
        return threads == other.threads && descriptors == other.descriptors && topLevelWindows == other.topLevelWindows;
    }
};

// The X errors of the process's connections (the host's and the plug-in's) while this lives, but for
// BadAtom: JUCE asks for window-manager atoms that a bare X server does not have. A host installs
// its own handler: without one, Xlib ends the process on the first error.
class RecordedXErrors
{
public:
    RecordedXErrors() { previous = XSetErrorHandler(&RecordedXErrors::record); }
    ~RecordedXErrors() { XSetErrorHandler(previous); }
    RecordedXErrors(const RecordedXErrors&) = delete;
    RecordedXErrors& operator=(const RecordedXErrors&) = delete;

    static std::string text()
    {
        std::string all;
        for (const auto& error : errors)
            all += "error " + std::to_string(error.error_code) + " of request " + std::to_string(error.request_code)
                + "." + std::to_string(error.minor_code) + "\n";
        return all;
    }

private:
    static int record(Display*, XErrorEvent* event)
    {
        if (event->error_code != BadAtom)
            errors.push_back(*event);
        return 0;
    }

    static inline std::vector<XErrorEvent> errors;
    XErrorHandler previous = nullptr;
};

// Gives the plug-in's head-tracking receiver a port no other process holds, so that each opening of
// the editor binds it the same way (and starts the same receiving thread).
inline void useFreeTrackerPort(juce::AudioPluginInstance& plugin)
{
    const int port = freeUdpPort();
    ASSERT_NE(port, 0);
    auto xml = savedXml(plugin);
    ASSERT_NE(xml, nullptr);
    auto* userData = xml->getChildByName("UserData");
    ASSERT_NE(userData, nullptr);
    userData->setAttribute("oscPort", port);
    const auto state = hostedState(makeBlock(xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())));
    plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(savedXml(plugin)->getChildByName("UserData")->getIntAttribute("oscPort"), port);
}

}
