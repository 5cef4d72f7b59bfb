#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The widgets need JUCE's message manager. Preferences and data go to a fresh folder of this run, so
// the machine's own stay out of the tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / ("veska-editor-tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "config");
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("VESKA_DATA_DIR", (folder / "data").c_str(), 1);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(folder);
    return result;
}
