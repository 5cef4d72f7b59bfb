/*
 * Checks how chooseSetup picks a speaker setup from a file's channel count or from a requested
 * name, and the exact wording of its failures. It also checks how resolveChannels turns channel
 * numbers and labels into zero-based indices. In the embedded list each setup has a distinct
 * channel count, so a count alone selects one; the twins case adds a second 10-channel setup to
 * force ambiguity.
 */
#include "tools/veska-render/SetupChoice.h"

#include <gtest/gtest.h>

using namespace quolt::mirova::offline;

namespace {

const std::vector<SetupSummary> embedded = {
    {"Stereo", {"L", "R"}},
    {"5_1", {"L", "R", "C", "LFE", "LS", "RS"}},
    {"7_0", {"L", "R", "C", "LS", "RS", "LRS", "RRS"}},
    {"7_1", {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS"}},
    {"7_0_4", {"L", "R", "C", "LS", "RS", "LTF", "RTF", "LTR", "RTR", "LRS", "RRS"}},
    {"7_1_2", {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LTF", "RTF"}},
    {"7_1_4", {"L", "R", "C", "LFE", "LS", "RS", "LTF", "RTF", "LTR", "RTR", "LRS", "RRS"}},
};

// Returns the exception text, or "accepted" when chooseSetup does not throw, so that messages can
// be compared as whole strings.
std::string failure(const std::optional<std::string>& requested, int channels)
{
    try {
        chooseSetup(embedded, requested, channels, "mix.wav");
    } catch (const SetupChoiceException& e) {
        return e.what();
    }
    return "accepted";
}

}  // namespace

TEST(SetupChoice, ChannelCountPicksTheOnlyFittingSetup)
{
    const struct {
        int channels;
        const char* setup;
    } cases[] = {{2, "Stereo"}, {6, "5_1"}, {7, "7_0"}, {8, "7_1"}, {10, "7_1_2"}, {11, "7_0_4"}, {12, "7_1_4"}};
    for (const auto& c : cases) {
        const SetupChoice choice = chooseSetup(embedded, std::nullopt, c.channels, "mix.wav");
        EXPECT_EQ(embedded[choice.index].name, c.setup) << c.channels;
        EXPECT_TRUE(choice.warnings.empty());
    }
}

TEST(SetupChoice, NameMatchesWithDotsOrUnderscoresInAnyCase)
{
    for (const char* name : {"7.1.4", "7_1_4"})
        EXPECT_EQ(chooseSetup(embedded, std::string(name), 12, "mix.wav").index, 6u);
    EXPECT_EQ(chooseSetup(embedded, std::string("stereo"), 2, "mix.wav").index, 0u);
}

TEST(SetupChoice, FailuresSayWhatFitsAndWhatToDo)
{
    // The channel-count list is sorted by count (7.1.2 before 7.0.4), while the unknown-name list
    // below follows table order. In both, names show dots in place of underscores.
    EXPECT_EQ(failure(std::nullopt, 3),
              "mix.wav has 3 channels, which fits no speaker setup (channels per setup: Stereo 2, 5.1 6, 7.0 7, 7.1 8, "
              "7.1.2 10, 7.0.4 11, 7.1.4 12)");
    EXPECT_EQ(failure(std::nullopt, 1).substr(0, 45), "mix.wav has 1 channel, which fits no speaker ");
    EXPECT_EQ(failure(std::string("9.1.6"), 16),
              "unknown setup \"9.1.6\" (choose Stereo, 5.1, 7.0, 7.1, 7.0.4, 7.1.2 or 7.1.4)");
    EXPECT_EQ(failure(std::string("7.1.4"), 8), "mix.wav has 8 channels but 7.1.4 needs 12");

    auto twins = embedded;
    // Has ten channels like 7_1_2, so a count of 10 now matches two setups; its name is also shown
    // with its underscores turned to dots.
    twins.push_back({"7_0_2_lfe", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}});
    try {
        chooseSetup(twins, std::nullopt, 10, "mix.wav");
        FAIL();
    } catch (const SetupChoiceException& e) {
        EXPECT_STREQ(e.what(), "mix.wav has 10 channels, which fits 7.1.2 and 7.0.2.lfe: choose one with --setup");
    }
}

TEST(SetupChoice, ExtraFileChannelsAreIgnoredWithAWarning)
{
    // Eight file channels for a six-channel setup are accepted, with exactly one warning about
    // using the first 6.
    const SetupChoice choice = chooseSetup(embedded, std::string("5.1"), 8, "mix.wav");
    EXPECT_EQ(choice.index, 1u);
    ASSERT_EQ(choice.warnings.size(), 1u);
    EXPECT_NE(choice.warnings[0].find("uses the first 6"), std::string::npos);
}

TEST(SetupChoice, ChannelListsTakeNumbersAndLabels)
{
    const SetupSummary& s71 = embedded[3];
    // Numbers are one-based ("1" is 0, "8" is 7), labels match in any case, and duplicates are
    // kept. "0" and "9" are out of range for eight channels.
    EXPECT_EQ(resolveChannels(s71, {"1", "lfe", "RRS", "8"}, "--solo"), (std::vector<unsigned long>{0, 3, 7, 7}));
    EXPECT_THROW(resolveChannels(s71, {"9"}, "--solo"), SetupChoiceException);
    EXPECT_THROW(resolveChannels(s71, {"0"}, "--mute"), SetupChoiceException);
    try {
        resolveChannels(s71, {"LTF"}, "--mute");
        FAIL();
    } catch (const SetupChoiceException& e) {
        EXPECT_STREQ(e.what(), "--mute: no channel \"LTF\" in 7.1 (L, R, C, LFE, LS, RS, LRS, RRS)");
    }
}
