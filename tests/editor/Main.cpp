#include "tests/support/DataSets.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>

// The widgets need JUCE's message manager. Preferences and a small data set go to fresh folders of
// this run, so the machine's own stay out of the tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const quolt::mirova::test::TemporaryDirectory home("veska-editor-tests");
    std::filesystem::create_directories(home.path() / "config");
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    const quolt::mirova::test::DataSet data(quolt::mirova::test::noise::contents({48000}));
    setenv("VESKA_DATA_DIR", data.directory().c_str(), 1);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
