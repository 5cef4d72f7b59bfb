#include "engine/setups/LoudspeakerSetupBundle.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace quolt::mirova;
using engine::parseSpeakerSetups;

namespace
{

std::string document(const std::string& version, const std::string& loudspeaker)
{
    return "version: " + version + "\nsetups:\n  - name: Test\n    loudspeakers:\n      - " + loudspeaker + "\n";
}

const std::string regular = "{ label: L, azimuth: -30, elevation: 0 }";

std::string labels(const engine::SpeakerSetup& setup)
{
    std::string text;
    for (const auto& speaker : setup.speakers)
        text += (text.empty() ? "" : " ") + speaker.label;
    return text;
}

}

TEST(SpeakerSetupsTest, RejectsBadDocumentsWithTheirStatus)
{
    struct Case
    {
        std::string text;
        int status;
    };
    const int malformed = PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED;
    const int missing = PX_LOUDSPEAKER_SETUP_MISSING_NODE;
    const int invalidType = PX_LOUDSPEAKER_SETUP_INVALID_NODE_DATA_TYPE;
    const int invalidVersion = PX_LOUDSPEAKER_SETUP_INVALID_VERSION_STRING;
    const std::vector<Case> cases{
        {"version: [1.0.0\nsetups: [", malformed},
        {"setups: { a: b", malformed},
        {document("\"1.0\"", regular), invalidVersion},
        {document("1.0.0.0", regular), invalidVersion},
        {document("\"\"", regular), invalidVersion},
        {document("1.0.0", "{ label: L, azimuth: -30 }"), missing},
        {document("1.0.0", "{ azimuth: -30, elevation: 0 }"), missing},
        {document("1.0.0", "{ label: L, azimuth: -30, elevation: }"), missing},
        {"setups: []\n", missing},
        {"version: 1.0.0\n", missing},
        {"version: 1.0.0\nsetups:\n  - loudspeakers: []\n", missing},
        {"version: 1.0.0\nsetups:\n  - name: Test\n", missing},
        {"", missing},
        {document("1.0.0", "{ label: L, azimuth: left, elevation: 0 }"), invalidType},
        {document("1.0.0", "{ label: L, azimuth: [1, 2], elevation: 0 }"), invalidType},
        {document("1.0.0", "LFE"), invalidType},
        {document("1.0.0", "{ label: L, azimuth: .nan, elevation: 0 }"), invalidType},
        {document("1.0.0", "{ label: L, azimuth: 0, elevation: .inf }"), invalidType},
        {document("1.0.0", "{ label: L, azimuth: 1e12, elevation: 0 }"), invalidType},
        {document("[1, 0, 0]", regular), invalidType},
        {"version: 1.0.0\nsetups: Stereo\n", invalidType},
        {"just a scalar", invalidType},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_THROW(parseSpeakerSetups(c.text), std::runtime_error);
        px_loudspeaker_setup_bundle* bundle = px_loudspeaker_setup_bundle_create_from_string(c.text.c_str());
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->status, c.status);
        px_loudspeaker_setup_bundle_destroy(bundle);
    }
}

TEST(SpeakerSetupsTest, ExceptionTypesMatchTheFailure)
{
    EXPECT_THROW(parseSpeakerSetups("a: [b"), engine::YamlContentMalformedException);
    EXPECT_THROW(parseSpeakerSetups(document("1.0.0", "{ label: L, azimuth: 1 }")), engine::YamlMissingNodeException);
    EXPECT_THROW(parseSpeakerSetups(document("1.0.0", "{ label: L, azimuth: x, elevation: 0 }")),
                 engine::YamlInvalidNodeAccessException);
    EXPECT_THROW(parseSpeakerSetups(document("1.0", regular)), engine::YamlInvalidVersionStringException);
}

TEST(SpeakerSetupsTest, VersionSplitsAtRunsOfDotsAndReadsLeadingDigits)
{
    struct Case
    {
        const char* version;
        int major, minor, patch;
    };
    const std::vector<Case> cases{{"1.0.0", 1, 0, 0}, {"1..0.0", 1, 0, 0}, {"2.13.7", 2, 13, 7},
                                  {"1.x.3b", 1, 0, 3}, {"\"3...4..5\"", 3, 4, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        const auto text = document(c.version, regular);
        px_loudspeaker_setup_bundle* bundle = px_loudspeaker_setup_bundle_create_from_string(text.c_str());
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->status, PX_LOUDSPEAKER_SETUP_SUCCESS);
        EXPECT_EQ(bundle->version.major, c.major);
        EXPECT_EQ(bundle->version.minor, c.minor);
        EXPECT_EQ(bundle->version.patch, c.patch);
        px_loudspeaker_setup_bundle_destroy(bundle);
        EXPECT_NO_THROW(parseSpeakerSetups(text));
    }
}

TEST(SpeakerSetupsTest, AnglesTruncateTowardZeroAndLfeHasNoPosition)
{
    const auto setups = parseSpeakerSetups(
        "version: 1.0.0\nsetups:\n  - name: 5_1\n    loudspeakers:\n"
        "      - { label: L, azimuth: -22.9, elevation: 0.5 }\n"
        "      - { label: R, azimuth: 22.9, elevation: -44.99 }\n"
        "      - lfe\n"
        "      - { label: L, azimuth: 400, elevation: 0 }\n"
        "  - name: Empty\n    loudspeakers: []\n");
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0].name, "5_1");
    ASSERT_EQ(setups[0].speakers.size(), 4u);
    EXPECT_EQ(setups[0].speakers[0].azimuth, -22);
    EXPECT_EQ(setups[0].speakers[0].elevation, 0);
    EXPECT_EQ(setups[0].speakers[1].azimuth, 22);
    EXPECT_EQ(setups[0].speakers[1].elevation, -44);
    EXPECT_FALSE(setups[0].speakers[1].isLfe);
    EXPECT_TRUE(setups[0].speakers[2].isLfe);
    EXPECT_EQ(setups[0].speakers[2].label, "LFE");
    EXPECT_EQ(setups[0].speakers[2].azimuth, 0);
    EXPECT_EQ(setups[0].speakers[2].elevation, 0);
    // The parser enforces no ranges and no unique labels.
    EXPECT_EQ(setups[0].speakers[3].azimuth, 400);
    EXPECT_TRUE(setups[1].speakers.empty());
}

TEST(SpeakerSetupsTest, BundleRecordsCarryTerminatedCopies)
{
    const auto text = document("1.0.0", "{ label: LTF, azimuth: -45.5, elevation: 45 }");
    px_loudspeaker_setup_bundle* bundle = px_loudspeaker_setup_bundle_create_from_string(text.c_str());
    ASSERT_EQ(bundle->status, PX_LOUDSPEAKER_SETUP_SUCCESS);
    ASSERT_EQ(bundle->setupCount, 1u);
    EXPECT_STREQ(bundle->setups[0].name, "Test");
    EXPECT_EQ(bundle->setups[0].nameSize, 5u);
    ASSERT_EQ(bundle->setups[0].loudspeakerCount, 1u);
    const px_loudspeaker& loudspeaker = bundle->setups[0].loudspeakers[0];
    EXPECT_STREQ(loudspeaker.label, "LTF");
    EXPECT_EQ(loudspeaker.labelSize, 4u);
    EXPECT_FLOAT_EQ(loudspeaker.azimuth, -45.5f);
    EXPECT_FLOAT_EQ(loudspeaker.elevation, 45.0f);
    EXPECT_FALSE(loudspeaker.isLfe);
    px_loudspeaker_setup_bundle_destroy(bundle);
    px_loudspeaker_setup_bundle_destroy(nullptr);
}

TEST(SpeakerSetupsTest, FailedBundlesAreEmptyWithAStatus)
{
    struct Case
    {
        px_loudspeaker_setup_bundle* bundle;
        int status;
    };
    const test::TemporaryDirectory directory("veska-setups");
    const std::string path = directory.file("setups.yml");
    {
        std::ofstream(path) << "version: 1.0.0\nsetups: [ { name: Mono, loudspeakers: [ lfe ] } ]\n";
    }
    const std::string malformedPath = directory.file("malformed.yml");
    {
        std::ofstream(malformedPath) << "version: [1\n";
    }
    const std::string emptyPath = directory.file("empty.yml");
    {
        std::ofstream{emptyPath};
    }
    const std::vector<Case> cases{
        {px_loudspeaker_setup_bundle_create_from_file("/nonexistent/veska/setups.yml"), PX_LOUDSPEAKER_SETUP_FILE_NOT_FOUND},
        {px_loudspeaker_setup_bundle_create_from_file(nullptr), PX_LOUDSPEAKER_SETUP_FILE_NOT_FOUND},
        {px_loudspeaker_setup_bundle_create_from_file(malformedPath.c_str()), PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED},
        {px_loudspeaker_setup_bundle_create_from_file(directory.path().c_str()), PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED},
        {px_loudspeaker_setup_bundle_create_from_file(emptyPath.c_str()), PX_LOUDSPEAKER_SETUP_MISSING_NODE},
        {px_loudspeaker_setup_bundle_create_from_string(nullptr), PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED},
        {px_loudspeaker_setup_bundle_create_from_string("version: 1.0\nsetups: []"), PX_LOUDSPEAKER_SETUP_INVALID_VERSION_STRING},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(cases[i].bundle, nullptr);
        EXPECT_EQ(cases[i].bundle->status, cases[i].status);
        EXPECT_EQ(cases[i].bundle->setupCount, 0u);
        EXPECT_EQ(cases[i].bundle->setups, nullptr);
        px_loudspeaker_setup_bundle_destroy(cases[i].bundle);
    }

    px_loudspeaker_setup_bundle* fromFile = px_loudspeaker_setup_bundle_create_from_file(path.c_str());
    EXPECT_EQ(fromFile->status, PX_LOUDSPEAKER_SETUP_SUCCESS);
    ASSERT_EQ(fromFile->setupCount, 1u);
    EXPECT_STREQ(fromFile->setups[0].name, "Mono");
    ASSERT_EQ(fromFile->setups[0].loudspeakerCount, 1u);
    EXPECT_TRUE(fromFile->setups[0].loudspeakers[0].isLfe);
    px_loudspeaker_setup_bundle_destroy(fromFile);
}

// The three embedded texts: same setups in the same order, each loudspeaker at the same position in
// every variant, only the channel order differs (and the 7.1.2 top pair under Logic).
TEST(EmbeddedSpeakerSetupsTest, VariantsDifferOnlyInChannelOrder)
{
    struct Variant
    {
        const char* name;
        std::string_view text;
        std::vector<std::string> orders;
    };
    const std::vector<Variant> variants{
        {"default", resources::speaker_setups_yml,
         {"L R", "L R C LFE LS RS", "L R C LS RS LRS RRS", "L R C LFE LS RS LRS RRS",
          "L R C LS RS LTF RTF LTR RTR LRS RRS", "L R C LFE LS RS LRS RRS LTF RTF",
          "L R C LFE LS RS LTF RTF LTR RTR LRS RRS"}},
        {"logic", resources::speaker_setups_logic_yml,
         {"L R", "L R LS RS C LFE", "L R C LS RS LRS RRS", "L R LRS RRS LS RS C LFE",
          "L R C LS RS LTF RTF LTR RTR LRS RRS", "L R LRS RRS LS RS C LFE LTF RTF",
          "L R LRS RRS LS RS C LFE LTF RTF LTR RTR"}},
        {"reaper", resources::speaker_setups_reaper_yml,
         {"L R", "L R C LFE LS RS", "L R C LS RS LRS RRS", "L R C LFE LS RS LRS RRS",
          "L R C LS RS LRS RRS LTF RTF LTR RTR", "L R C LFE LS RS LRS RRS LTF RTF",
          "L R C LFE LS RS LRS RRS LTF RTF LTR RTR"}},
    };
    const std::vector<std::string> names{"Stereo", "5_1", "7_0", "7_1", "7_0_4", "7_1_2", "7_1_4"};
    const std::vector<std::size_t> counts{2, 6, 7, 8, 11, 10, 12};

    using Position = std::pair<int, int>;
    const std::map<std::string, Position> positions{
        {"L", {-30, 0}},   {"R", {30, 0}},     {"C", {0, 0}},      {"LFE", {0, 0}},
        {"LS", {-90, 0}},  {"RS", {90, 0}},    {"LRS", {-135, 0}}, {"RRS", {135, 0}},
        {"LTF", {-45, 45}}, {"RTF", {45, 45}}, {"LTR", {-135, 45}}, {"RTR", {135, 45}}};

    for (const auto& variant : variants)
    {
        SCOPED_TRACE(variant.name);
        const auto setups = parseSpeakerSetups(std::string(variant.text));
        ASSERT_EQ(setups.size(), names.size());
        for (std::size_t s = 0; s < setups.size(); ++s)
        {
            SCOPED_TRACE(names[s]);
            EXPECT_EQ(setups[s].name, names[s]);
            EXPECT_EQ(setups[s].speakers.size(), counts[s]);
            EXPECT_EQ(labels(setups[s]), variant.orders[s]);
            for (const auto& speaker : setups[s].speakers)
            {
                SCOPED_TRACE(speaker.label);
                EXPECT_EQ(speaker.isLfe, speaker.label == "LFE");
                Position expected = positions.at(speaker.label);
                if (names[s] == "5_1" && (speaker.label == "LS" || speaker.label == "RS"))
                    expected.first = speaker.label == "LS" ? -110 : 110;
                if (names[s] == "7_1_2" && (speaker.label == "LTF" || speaker.label == "RTF"))
                    expected.first = (speaker.label == "LTF" ? -1 : 1) * (variant.name == std::string("logic") ? 45 : 90);
                EXPECT_EQ(Position(speaker.azimuth, speaker.elevation), expected);
            }
        }
    }
}
