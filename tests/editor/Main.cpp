#include "tests/processor/TestData.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The widgets need JUCE's message manager. Preferences and a small data set go to fresh folders of
// this run, so the machine's own stay out of the tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / ("veska-editor-tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "config");
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    int result = 0;
    {
        const quolt::mirova::test::TestData data({48000});
        setenv("VESKA_DATA_DIR", data.directory().c_str(), 1);
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(folder);
    return result;
}
