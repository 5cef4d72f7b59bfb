/*
 * Tests ParameterSpecSet through a RecordingManipulator that logs each engine call as text, so
 * every case compares the calls one message produced with an expected string. The fixture builds a
 * set with two setups and one HPC model and applies messages by id, looking the spec up by hash
 * each time. Further tests cover table order and host flags, kinds, ranges and defaults,
 * head-rotation collection, allocation-free applying, float truncation, version hints, setup
 * display names, and hpc_model position choice and restore.
 */
#include "engine/params/ParameterIdHash.h"
#include "engine/params/ParameterSpecSet.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace quolt::mirova;
using core::hashParameterId;
using core::Message;

namespace
{

// Records every manipulator call as text; the log is reserved up front so recording does not
// allocate while the allocation counter runs.
class RecordingManipulator final : public engine::IManipulator
{
public:
    // 65536 bytes is ample room for the log of ten rounds over every spec, so the string does not
    // grow while allocations are counted.
    RecordingManipulator() { log.reserve(1 << 16); }

    void setChannelState(unsigned long channel, engine::ChannelState state) noexcept override
    {
        // record takes floats, so the channel index and state are converted; %g prints 11 as "11"
        // and a wrapped state as "4.29497e+09".
        record("setChannelState", static_cast<float>(channel), static_cast<float>(state));
    }
    void setHpcFilterOn(bool on) noexcept override { record("setHpcFilterOn", on); }
    void setHpcLowshelfGain(float gainDb) noexcept override { record("setHpcLowshelfGain", gainDb); }
    void setHpcHighshelfGain(float gainDb) noexcept override { record("setHpcHighshelfGain", gainDb); }
    void setAmbience(int ambience) noexcept override { record("setAmbience", static_cast<float>(ambience)); }
    void setItdScaleFactor(int percent) noexcept override { record("setItdScaleFactor", static_cast<float>(percent)); }
    void setMasterGain(float gainDb) noexcept override { record("setMasterGain", gainDb); }
    void setHeadRotation(float yaw, float pitch, float roll) noexcept override
    {
        record("setHeadRotation", yaw, pitch, roll);
    }
    void setLfe10DbGainEnabled(bool enabled) noexcept override { record("setLfe10DbGainEnabled", enabled); }
    void setItuDownMixEnabled(bool enabled) noexcept override { record("setItuDownMixEnabled", enabled); }

    // Returns the calls since the last take and empties the log, so each check sees only what its
    // own message produced. The copy allocates, so it is called outside counted sections.
    std::string take()
    {
        std::string taken = log;
        log.clear();
        return taken;
    }

private:
    // 1e9f marks an absent argument: record prints one, two or three values depending on which
    // trailing ones still hold the marker.
    void record(const char* call, float a, float b = 1e9f, float c = 1e9f) noexcept
    {
        char text[128];
        int n = 0;
        // snprintf writes into a stack buffer, so formatting itself does not touch the heap while
        // allocations are counted.
        if (b == 1e9f)
            n = std::snprintf(text, sizeof text, "%s(%g)", call, a);
        else if (c == 1e9f)
            n = std::snprintf(text, sizeof text, "%s(%g,%g)", call, a, b);
        else
            n = std::snprintf(text, sizeof text, "%s(%g,%g,%g)", call, a, b, c);
        // Calls are joined by single spaces, as an expected string with several calls would write
        // them.
        if (!log.empty())
            log += ' ';
        log.append(text, static_cast<std::size_t>(n));
    }

    std::string log;
};

class ParameterSpecSetTest : public ::testing::Test
{
protected:
    // Hashes the id the same way the set does; an unknown id makes getParameterSpec throw
    // std::out_of_range.
    void apply(const std::string& id, float value) { applyHash(hashParameterId(id), value); }
    void applyHash(std::uint64_t hash, float value)
    {
        const Message message{hash, value};
        set.getParameterSpec(hash).apply(engine, message);
    }

    // Two setups and a single model, so hpc_model has one choice.
    ParameterSpecSet set{{"Stereo", "5.1"}, {"HPC File Missing"}};
    RecordingManipulator engine;
};

}

// 22 of the 25 specs are host parameters, because itd_scale_factor, pitch and roll carry the
// notHostParameter flag. The hash set's size shows that no two ids share a hash.
TEST_F(ParameterSpecSetTest, SpecsComeInTableOrderWithTwentyTwoHostParameters)
{
    const std::vector<std::string> ids{
        "channel_1_state", "channel_2_state", "channel_3_state", "channel_4_state", "channel_5_state",
        "channel_6_state", "channel_7_state", "channel_8_state", "channel_9_state", "channel_10_state",
        "channel_11_state", "channel_12_state", "setup", "hpc_model", "hpc_filter", "hpc_ls", "hpc_hs", "ambience",
        "itd_scale_factor", "master_gain", "yaw", "pitch", "roll", "lfe_level", "bypass_downmix"};
    std::vector<std::string> visited;
    std::vector<std::string> hostParameters;
    std::set<std::uint64_t> hashes;
    set.onAllParameterSpecs([&](const core::ParameterSpec& spec) {
        visited.push_back(spec.id);
        if (!spec.notHostParameter)
            hostParameters.push_back(spec.id);
        hashes.insert(spec.idHash);
        EXPECT_EQ(spec.idHash, hashParameterId(spec.id));
        // A lookup by hash must return this very object, not just an equal one.
        EXPECT_EQ(&set.getParameterSpec(spec.idHash), &spec);
        EXPECT_TRUE(spec.apply) << spec.id;
    });
    EXPECT_EQ(visited, ids);
    EXPECT_EQ(hashes.size(), ids.size());
    EXPECT_EQ(hostParameters.size(), 22u);
    for (const char* hidden : {"itd_scale_factor", "pitch", "roll"})
        EXPECT_TRUE(set.getParameterSpec(hashParameterId(hidden)).notHostParameter) << hidden;

    const auto hashesOfRotation = set.getHeadRotationParameterHashes();
    EXPECT_EQ(hashesOfRotation.yaw, hashParameterId("yaw"));
    EXPECT_EQ(hashesOfRotation.pitch, hashParameterId("pitch"));
    EXPECT_EQ(hashesOfRotation.roll, hashParameterId("roll"));
}

TEST_F(ParameterSpecSetTest, KindsRangesAndDefaults)
{
    // A dynamic_cast to a reference throws std::bad_cast when the spec has another kind, which
    // fails the test.
    const auto& channel = dynamic_cast<const core::ParameterSpecChoice&>(set.getParameterSpec(hashParameterId("channel_7_state")));
    EXPECT_EQ(channel.name, "Channel 7 State");
    // The channel choices come from engine::channelStateNames, in that order.
    EXPECT_EQ(channel.choices, (std::vector<std::string>{"Active", "Solo", "Mute"}));
    EXPECT_EQ(channel.defaultIndex, 0u);

    const auto& setup = dynamic_cast<const core::ParameterSpecChoice&>(set.getParameterSpec(hashParameterId("setup")));
    EXPECT_EQ(setup.choices, (std::vector<std::string>{"Stereo", "5.1"}));
    const auto& model = dynamic_cast<const core::ParameterSpecChoice&>(set.getParameterSpec(hashParameterId("hpc_model")));
    EXPECT_EQ(model.name, "HPC Model");
    EXPECT_EQ(model.choices, (std::vector<std::string>{"HPC File Missing"}));

    struct FloatCase { const char* id; const char* name; float minimum, maximum, defaultValue; };
    for (const auto& c : {FloatCase{"hpc_ls", "HPC LS", -4, 4, 0}, FloatCase{"hpc_hs", "HPC HS", -4, 4, 0},
                          FloatCase{"master_gain", "Master Gain", -96, 12, 0}})
    {
        const auto& spec = dynamic_cast<const core::ParameterSpecFloat&>(set.getParameterSpec(hashParameterId(c.id)));
        EXPECT_EQ(spec.name, c.name);
        EXPECT_EQ(spec.type, core::ParameterType::Float);
        EXPECT_EQ(spec.unit, "dB");
        EXPECT_EQ(spec.minimum, c.minimum);
        EXPECT_EQ(spec.maximum, c.maximum);
        EXPECT_EQ(spec.defaultValue, c.defaultValue);
        EXPECT_EQ(spec.skew, 1.0f);
    }

    struct IntCase { const char* id; const char* name; int minimum, maximum, defaultValue; const char* unit; };
    for (const auto& c : {IntCase{"ambience", "Ambience", -100, 100, 0, ""},
                          IntCase{"itd_scale_factor", "ITD Scale Factor", 70, 130, 100, "%"},
                          IntCase{"yaw", "Yaw", -180, 180, 0, "degree"}, IntCase{"pitch", "Pitch", -180, 180, 0, "degree"},
                          IntCase{"roll", "Roll", -180, 180, 0, "degree"}})
    {
        const auto& spec = dynamic_cast<const core::ParameterSpecInt&>(set.getParameterSpec(hashParameterId(c.id)));
        EXPECT_EQ(spec.name, c.name);
        EXPECT_EQ(spec.type, core::ParameterType::Integer);
        EXPECT_EQ(spec.minimum, c.minimum);
        EXPECT_EQ(spec.maximum, c.maximum);
        EXPECT_EQ(spec.defaultValue, c.defaultValue);
        EXPECT_EQ(spec.unit, c.unit);
    }

    struct BoolCase { const char* id; const char* name; bool defaultValue; };
    for (const auto& c : {BoolCase{"hpc_filter", "HPC Filter On/Off", true}, BoolCase{"lfe_level", "+10dB LFE Level", false},
                          BoolCase{"bypass_downmix", "Bypass/Downmix", false}})
    {
        const auto& spec = dynamic_cast<const core::ParameterSpecBool&>(set.getParameterSpec(hashParameterId(c.id)));
        EXPECT_EQ(spec.name, c.name);
        EXPECT_EQ(spec.type, core::ParameterType::Boolean);
        EXPECT_EQ(spec.defaultValue, c.defaultValue);
    }
}

TEST_F(ParameterSpecSetTest, UnknownHashIsOutOfRange)
{
    EXPECT_THROW(set.getParameterSpec(hashParameterId("no_such_parameter")), std::out_of_range);
}

TEST_F(ParameterSpecSetTest, MessagesReachTheEngineAsTheTableSays)
{
    struct Case
    {
        const char* id;
        float value;
        const char* calls;
    };
    // setup and hpc_model log nothing, because their apply function is empty; setup 3 lies beyond
    // its two choices and still logs nothing. Channel states show the 0-based engine index, and
    // integers are truncated toward zero.
    const std::vector<Case> cases{
        {"channel_12_state", 2.0f, "setChannelState(11,2)"},
        {"channel_1_state", 1.0f, "setChannelState(0,1)"},
        {"channel_5_state", 0.0f, "setChannelState(4,0)"},
        {"setup", 3.0f, ""},
        {"hpc_model", 1.0f, ""},
        {"hpc_filter", 0.0f, "setHpcFilterOn(0)"},
        {"hpc_filter", 1.0f, "setHpcFilterOn(1)"},
        {"hpc_ls", -3.99f, "setHpcLowshelfGain(-3.99)"},
        {"hpc_hs", 0.01f, "setHpcHighshelfGain(0.01)"},
        {"ambience", 37.9f, "setAmbience(37)"},
        {"ambience", -37.9f, "setAmbience(-37)"},
        {"itd_scale_factor", 129.6f, "setItdScaleFactor(129)"},
        {"master_gain", -96.0f, "setMasterGain(-96)"},
        {"lfe_level", 1.0f, "setLfe10DbGainEnabled(1)"},
        {"bypass_downmix", 1.0f, "setItuDownMixEnabled(1)"},
        {"bypass_downmix", 0.0f, "setItuDownMixEnabled(0)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.value));
        apply(c.id, c.value);
        EXPECT_EQ(engine.take(), c.calls);
    }
}

// Trace: yaw 30 is replaced by yaw 40, roll -5 fills its slot, and pitch 10 completes the triple
// (40, 10, -5); the next three messages arrive in another order and give (3, 1, 2).
TEST_F(ParameterSpecSetTest, HeadRotationAppliesOnceAllThreeAnglesArrived)
{
    apply("yaw", 30.0f);
    EXPECT_EQ(engine.take(), "");
    apply("yaw", 40.0f);  // a newer yaw replaces the waiting one
    apply("roll", -5.0f);
    EXPECT_EQ(engine.take(), "");
    apply("pitch", 10.0f);
    EXPECT_EQ(engine.take(), "setHeadRotation(40,10,-5)");

    // A fourth message starts a new collection.
    apply("pitch", 1.0f);
    EXPECT_EQ(engine.take(), "");
    apply("roll", 2.0f);
    apply("yaw", 3.0f);
    EXPECT_EQ(engine.take(), "setHeadRotation(3,1,2)");
}

TEST(HeadRotationMessageCollectorTest, IgnoresOtherHashes)
{
    // Hashes 1, 2 and 3 stand for yaw, pitch and roll; hash 4 matches none of them, so its 20 is
    // dropped.
    core::HeadRotationMessageCollector collector({1, 2, 3});
    EXPECT_FALSE(collector.collect(1, 10.0f));
    EXPECT_FALSE(collector.collect(4, 20.0f));
    EXPECT_FALSE(collector.collect(2, 30.0f));
    const auto rotation = collector.collect(3, 40.0f);
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->yaw, 10.0f);
    EXPECT_EQ(rotation->pitch, 30.0f);
    EXPECT_EQ(rotation->roll, 40.0f);
    // The slots were emptied by the completed rotation, so a roll alone completes nothing.
    EXPECT_FALSE(collector.collect(3, 50.0f));
}

TEST_F(ParameterSpecSetTest, ApplyingMessagesDoesNotAllocate)
{
    std::vector<Message> messages;
    // The messages are built before counting starts, so building the vector does not count as an
    // allocation.
    set.onAllParameterSpecs([&](const core::ParameterSpec& spec) { messages.push_back({spec.idHash, 1.0f}); });
    const auto allocations = test::countAllocations([&] {
        for (int round = 0; round < 10; ++round)
            for (const auto& message : messages)
                set.getParameterSpec(message.idHash).apply(engine, message);
    });
    EXPECT_EQ(allocations, 0u);
    // Each round sends yaw, pitch and roll with value 1, so a rotation (1, 1, 1) must appear in
    // the log.
    EXPECT_NE(engine.take().find("setHeadRotation(1,1,1)"), std::string::npos);
}

TEST(ParameterValueTest, OutOfRangeFloatsTruncateSafely)
{
    struct Case { float value; int expected; };
    // Truncation goes toward zero; NaN gives 0; 1e20 and -1e20 saturate to the int maximum and
    // minimum.
    for (const auto& c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{std::nanf(""), 0}, Case{1e20f, 2147483647},
                          Case{-1e20f, -2147483647 - 1}})
        EXPECT_EQ(core::truncateToInt(c.value), c.expected) << c.value;

    RecordingManipulator engine;
    // Empty name lists are accepted, because the channel specs do not depend on them.
    ParameterSpecSet set{{}, {}};
    const Message negativeState{hashParameterId("channel_1_state"), -1.0f};
    // Trace: -1 truncates to -1, the cast to unsigned wraps it to 4294967295, and %g prints that
    // as 4.29497e+09.
    set.getParameterSpec(negativeState.idHash).apply(engine, negativeState);
    EXPECT_EQ(engine.take(), "setChannelState(0,4.29497e+09)");  // beyond Mute: the engine ignores it
}

TEST(ParameterVersionHintTest, ThreeDecimalNumbersOrAnError)
{
    // 1 * 100000 + 5 * 1000 + 2 gives 105002, and 12.99.999 reaches the largest allowed minor and
    // patch.
    EXPECT_EQ(computeParameterVersionHint("1.5.2"), 105002);
    EXPECT_EQ(computeParameterVersionHint("0.0.0"), 0);
    EXPECT_EQ(computeParameterVersionHint("12.99.999"), 1299999);
    // In order: too few pieces, too many pieces, empty, an empty piece, non-digits, trailing text,
    // a negative piece, minor above 99, patch above 999, and leading whitespace.
    for (const char* bad : {"1.5", "1.5.2.0", "", "1..2", "a.b.c", "1.5.2b", "1.-5.2", "1.100.0", "1.5.1000", " 1.5.2"})
        EXPECT_THROW(computeParameterVersionHint(bad), std::runtime_error) << bad;
}

TEST(SetupDisplayNamesTest, UnderscoresBecomeDots)
{
    // Only the names matter here, so each setup's second member is left empty.
    std::vector<engine::SpeakerSetup> setups{{"Stereo", {}}, {"7_1_4", {}}, {"a__b", {}}};
    EXPECT_EQ(makeSetupDisplayNames(setups), (std::vector<std::string>{"Stereo", "7.1.4", "a..b"}));
}

TEST(HpcModelChoiceTest, EveryHostPositionSelectsAModel)
{
    const std::vector<std::string> none;
    const std::vector<std::string> one{"Flat"};
    const std::vector<std::string> three{"C", "B", "A"};
    // Zero or one model still gives the host two positions.
    EXPECT_EQ(hostChoiceCount(0), 2u);
    EXPECT_EQ(hostChoiceCount(1), 2u);
    EXPECT_EQ(hostChoiceCount(3), 3u);
    EXPECT_EQ(selectHpcModel(none, 0), "");
    EXPECT_EQ(selectHpcModel(none, 1), "");
    EXPECT_EQ(selectHpcModel(one, 0), "Flat");
    EXPECT_EQ(selectHpcModel(one, 1), "Flat");
    EXPECT_EQ(selectHpcModel(three, 1), "B");
    // Position 7 lies past three models and clamps to the last one, "A".
    EXPECT_EQ(selectHpcModel(three, 7), "A");
}

TEST(HpcModelChoiceTest, StateFromAnotherCatalogueRestoresAModelOfThisOne)
{
    const std::vector<std::string> none;
    const std::vector<std::string> one{"B"};
    const std::vector<std::string> three{"C", "B", "A"};
    const std::optional<std::string> unnamed;
    struct Case
    {
        const std::vector<std::string>* models;
        float saved;
        std::optional<std::string> name;
        unsigned long restored;
    };
    // The NaN case fails the known-position test, so the name "A" is found at 2. With {"B"},
    // position 2 is past the two host positions, so the name gives 0. Position 1 named "C" selects
    // "B", which does not match, and the search fails. With no models, position 1 is known and
    // kept when no name is saved, but when "B" is saved it selects "" and the search fails, so 0
    // is returned.
    const Case cases[] = {
        {&three, 2.0f, "A", 2},       // same catalogue
        {&three, 0.0f, "B", 1},       // the model moved
        {&three, 1.0f, "Gone", 0},    // the model no longer exists: the default
        {&three, 2.0f, unnamed, 2},   // a block without the name keeps a known position
        {&three, 5.0f, unnamed, 0},   // more models when saved
        {&three, -1.0f, unnamed, 0},
        {&three, 1.5f, unnamed, 0},
        {&three, std::nanf(""), "A", 2},
        {&one, 1.0f, "B", 1},         // the second position of a one-model list is kept
        {&one, 2.0f, "B", 0},
        {&one, 1.0f, "C", 0},
        {&one, 1.0f, unnamed, 1},
        {&none, 1.0f, "B", 0},
        {&none, 1.0f, unnamed, 1},
        {&none, 4.0f, unnamed, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restoreHpcModelIndex(*c.models, c.saved, c.name), c.restored)
            << c.models->size() << " models, saved " << c.saved << " " << c.name.value_or("(no name)");
}
