#include "services/PreferenceHandler.h"

#include "core/Values.h"
#include "core/tests/TestFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quolt::mirova;
using core::Unit;

namespace {

class PreferenceHandlerTest : public testing::Test {
protected:
    juce::TemporaryFile folder;
    juce::File file;
    core::test::TestFactory factory;

    void SetUp() override
    {
        file = folder.getFile().getChildFile("Veltran").getChildFile("VESKA").getChildFile("preferences.xml");
    }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

} // namespace

TEST_F(PreferenceHandlerTest, FirstStartWritesDefaultsAndEachChangeRewrites)
{
    PreferenceHandler handler(file);
    core::PersistentPropertySet set(factory);
    {
        core::PreferenceSynchronizer sync(set, handler);
        ASSERT_TRUE(handler.isAvailable());
        const auto xml = juce::parseXML(file);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getTagName(), "Preferences");
        const char* keys[] = {"scaleFactor",       "tooltipsEnabled",     "roomViewEnabled", "lfeLevelEnabled",
                              "itdScaleFactor",    "headCircumference",   "intertragusDistance", "unitChoice",
                              "latency"};
        const char* values[] = {"1.0", "1", "0", "0", "100", "61.0", "15.5", "metric", "512"};
        ASSERT_EQ(xml->getNumChildElements(), 10);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(xml->getChildElement(i)->getTagName(), keys[i]);
            EXPECT_EQ(xml->getChildElement(i)->getStringAttribute("Value"), values[i]) << keys[i];
        }
        // The tracker options: OSC on, opentrack off on its usual port, nothing inverted or smoothed.
        const auto* tracker = xml->getChildElement(9);
        EXPECT_EQ(tracker->getTagName(), "headTracker");
        for (const auto& [key, value] : {std::pair{"osc", "1"}, {"opentrack", "0"}, {"opentrackPort", "4242"},
                                         {"midiDevice", ""}, {"invertYaw", "0"}, {"smoothingMs", "0"},
                                         {"customLayout", "ypr"}, {"customAxes", "veska"}})
            EXPECT_EQ(tracker->getStringAttribute(key), value) << key;
        EXPECT_TRUE(file.loadFileAsString().contains("\r\n"));

        set.getUnitChoiceValue().set(Unit::Imperial);
        set.getItdScaleFactorValue().set(93);
        set.getLatencyValue().set(128);
        EXPECT_TRUE(file.loadFileAsString().contains("imperial"));
    }

    core::PersistentPropertySet other(factory);
    core::PreferenceSynchronizer reload(other, handler);
    EXPECT_EQ(other.getUnitChoiceValue().get(), Unit::Imperial);
    EXPECT_EQ(other.getItdScaleFactorValue().get(), 93);
    EXPECT_EQ(other.getLatencyValue().get(), 128);
    EXPECT_EQ(other.getHeadCircumferenceValue().get(), 61.0f);
    EXPECT_TRUE(other.getTooltipsEnabledValue().get());
}

TEST_F(PreferenceHandlerTest, MissingOrUnreadableEntriesLoadTheirDefaults)
{
    struct Case {
        const char* name;
        const char* text;
        int itd = 100;
        Unit unit = Unit::Metric;
        float scale = 1.0f;
        int latency = 512; // anything but a latency choice gives the default
    };
    const Case cases[] = {
        {"Metric is not metric",
         "<Preferences><unitChoice Value=\"Metric\"/><itdScaleFactor Value=\"120\"/><scaleFactor Value=\"1.5\"/>"
         "<latency Value=\"256\"/></Preferences>",
         120, Unit::Imperial, 1.5f, 256},
        {"missing itd key", "<Preferences><unitChoice Value=\"metric\"/></Preferences>"},
        {"latency not a choice", "<Preferences><latency Value=\"300\"/></Preferences>"},
        {"latency not a number", "<Preferences><latency Value=\"-inf\"/></Preferences>"},
        {"numbers that are not finite", "<Preferences><scaleFactor Value=\"1e999\"/><itdScaleFactor Value=\"-1e999\"/></Preferences>"},
        {"itd beyond its range", "<Preferences><itdScaleFactor Value=\"4000000000\"/></Preferences>", 130},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(file.create());
        ASSERT_TRUE(file.replaceWithText(c.text));
        const auto before = file.loadFileAsString();
        PreferenceHandler handler(file);
        core::PersistentPropertySet set(factory);
        core::PreferenceSynchronizer sync(set, handler);
        EXPECT_EQ(set.getItdScaleFactorValue().get(), c.itd) << c.name;
        EXPECT_EQ(set.getUnitChoiceValue().get(), c.unit) << c.name;
        EXPECT_EQ(set.getScaleFactorValue().get(), c.scale) << c.name;
        EXPECT_EQ(set.getLatencyValue().get(), c.latency) << c.name;
        EXPECT_TRUE(set.getTooltipsEnabledValue().get()) << c.name;
        EXPECT_EQ(file.loadFileAsString(), before) << c.name << ": loading must not rewrite";
    }
}

TEST_F(PreferenceHandlerTest, DamagedFilesAreKeptAsideAndReplacedByDefaults)
{
    const char* damaged[] = {
        "<?xml version=\"1.0\"?>\r\n<Preferences><scaleFactor Val",
        "\x01\x02 garbage {}",
        "<Other><itdScaleFactor Value=\"80\"/></Other>",
        // Text after an instruction inside an element, on which JUCE's parser never returns.
        "<Preferences><?xml version=\"1.0\"?>\r\n%%%%</Preferences>",
    };
    for (int i = 0; i < static_cast<int>(std::size(damaged)); ++i) {
        ASSERT_TRUE(file.create());
        ASSERT_TRUE(file.replaceWithText(damaged[i]));
        PreferenceHandler handler(file);
        core::PersistentPropertySet set(factory);
        core::PreferenceSynchronizer sync(set, handler);
        EXPECT_EQ(set.getItdScaleFactorValue().get(), 100) << damaged[i];
        EXPECT_EQ(set.getScaleFactorValue().get(), 1.0f) << damaged[i];
        EXPECT_TRUE(set.getTooltipsEnabledValue().get()) << damaged[i];
        const auto written = juce::parseXML(file);
        ASSERT_NE(written, nullptr) << damaged[i];
        EXPECT_TRUE(written->hasTagName("Preferences")) << "the defaults replace the file";
        EXPECT_EQ(written->getChildByName("itdScaleFactor")->getStringAttribute("Value"), "100");
        // The first is kept as .damaged, each later one under the next number.
        const auto aside = file.getSiblingFile(juce::String("preferences.xml.damaged") + (i == 0 ? "" : "." + juce::String(i)));
        EXPECT_EQ(aside.loadFileAsString(), damaged[i]);
    }

    ASSERT_TRUE(file.replaceWithText(""));
    PreferenceHandler handler(file);
    core::PersistentPropertySet set(factory);
    core::PreferenceSynchronizer sync(set, handler);
    EXPECT_NE(juce::parseXML(file), nullptr) << "an empty file is replaced by the defaults";
    EXPECT_FALSE(file.getSiblingFile("preferences.xml.damaged." + juce::String(std::size(damaged))).exists())
        << "nothing to keep of an empty file";
}

TEST_F(PreferenceHandlerTest, TrackerOptionsComeBackAndDamagedEntriesKeepTheirDefaults)
{
    PreferenceHandler handler(file);
    core::TrackerSettings chosen;
    chosen.oscEnabled = false;
    chosen.opentrackEnabled = true;
    chosen.opentrackPort = 5005;
    chosen.midiDevice = "Head Tracker MIDI 1";
    chosen.invertPitch = true;
    chosen.smoothingMs = 40;
    chosen.custom = {"/head/q", core::CustomTrackerAddress::Layout::Xyzw, core::CustomTrackerAddress::Unit::Radians,
                     core::AxisPreset::AdmOsc};
    {
        core::PersistentPropertySet set(factory);
        core::PreferenceSynchronizer sync(set, handler);
        set.getTrackerSettingsValue().set(chosen);
    }
    core::PersistentPropertySet reloaded(factory);
    core::PreferenceSynchronizer reload(reloaded, handler);
    EXPECT_TRUE(reloaded.getTrackerSettingsValue().get() == chosen);

    ASSERT_TRUE(file.replaceWithText("<Preferences><headTracker opentrackPort=\"70000\" smoothingMs=\"-5\" "
                                     "customAddress=\"no-slash\" customLayout=\"zyx\" osc=\"\"/></Preferences>"));
    core::PersistentPropertySet damaged(factory);
    core::PreferenceSynchronizer load(damaged, handler);
    const auto& s = damaged.getTrackerSettingsValue().get();
    EXPECT_EQ(s.opentrackPort, core::TrackerSettings::defaultOpentrackPort);
    EXPECT_EQ(s.smoothingMs, 0);
    EXPECT_TRUE(s.custom.address.empty());
    EXPECT_EQ(s.custom.layout, core::CustomTrackerAddress::Layout::Ypr);
}

TEST_F(PreferenceHandlerTest, WithoutLocationDefaultsStayInMemory)
{
    PreferenceHandler handler{juce::File()};
    core::PersistentPropertySet set(factory);
    core::PreferenceSynchronizer sync(set, handler);
    set.getItdScaleFactorValue().set(80);
    EXPECT_FALSE(handler.isAvailable());
    EXPECT_EQ(set.getItdScaleFactorValue().get(), 80);
    EXPECT_EQ(set.getScaleFactorValue().get(), 1.0f);
}

TEST_F(PreferenceHandlerTest, LocationFollowsXdgThenHome)
{
    const char* savedHome = std::getenv("HOME");
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string home = savedHome ? savedHome : "";
    const std::string xdg = savedXdg ? savedXdg : "";

    setenv("HOME", "/home/someone", 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PreferenceHandler::defaultLocation().getFullPathName(),
              "/home/someone/.config/Veltran/VESKA/preferences.xml");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(PreferenceHandler::defaultLocation().getFullPathName(), "/xdg/Veltran/VESKA/preferences.xml");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(PreferenceHandler::defaultLocation(), juce::File());
    setenv("HOME", "relative/dir", 1);
    EXPECT_EQ(PreferenceHandler::defaultLocation(), juce::File());

    if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}
