#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The widgets need JUCE's message manager; no display is needed, since every test draws into images.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
