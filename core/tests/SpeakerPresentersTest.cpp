#include "core/SpeakerPresenters.h"
#include "core/Values.h"
#include "core/tests/FakeWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using namespace quolt::mirova::core::test;
using engine::ChannelState;

namespace {

engine::Speaker speaker(const std::string& label, int elevation = 0)
{
    return {label == "LFE", 0, elevation, label};
}

engine::SpeakerSetup setup(const std::string& name, const std::vector<std::string>& labels)
{
    engine::SpeakerSetup result{name, {}};
    for (const auto& label : labels) {
        const bool height = label.size() == 3 && label[1] == 'T';
        result.speakers.push_back(speaker(label, height ? 45 : 0));
    }
    return result;
}

enum SetupIndex : unsigned long { Stereo, FiveOne, FiveOneLfeLast, SevenOneLfeLast, SevenZeroFour, SevenOneFour };

// Main view inputs: setups in the channel orders hosts use, the selected setup, the channel count
// and twelve channel states.
struct SpeakerViewTest : testing::Test {
    std::vector<engine::SpeakerSetup> setups{
        setup("Stereo", {"L", "R"}),
        setup("5_1", {"L", "R", "C", "LFE", "LS", "RS"}),
        setup("5_1", {"L", "R", "LS", "RS", "C", "LFE"}),
        setup("7_1", {"L", "R", "LRS", "RRS", "LS", "RS", "C", "LFE"}),
        setup("7_0_4", {"L", "R", "C", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"}),
        setup("7_1_4", {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"}),
    };
    TestChoiceValue<unsigned long> selected{Stereo, 6};
    IntValue channelCount{2};
    std::array<TestChoiceValue<ChannelState>, Constants::channelCount> states;
    ChannelStateValues stateValues = [this] {
        ChannelStateValues values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = &states[i];
        }
        return values;
    }();

    // Every presenter of a test is gone by now and must have left no registration behind.
    void TearDown() override
    {
        EXPECT_EQ(selected.listeners.size(), 0u);
        for (const auto& state : states) {
            EXPECT_EQ(state.listeners.size(), 0u);
        }
    }

    std::vector<ChannelState> stateList() const
    {
        std::vector<ChannelState> result;
        for (const auto& state : states) {
            result.push_back(state.get());
        }
        return result;
    }
    void setStates(const std::vector<ChannelState>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i) {
            states[i].set(values[i]);
        }
    }
};

constexpr auto A = ChannelState::Active;
constexpr auto S = ChannelState::Solo;
constexpr auto M = ChannelState::Mute;

} // namespace

TEST_F(SpeakerViewTest, SetupMenuOffersOnlySetupsTheInputCanFeedAndAChoiceClearsSoloAndMute)
{
    auto [menu, menuView] = makeFake<FakeDropDownMenu>();
    SpeakerSetupPresenter presenter(std::move(menu), selected, channelCount, stateValues, setups);

    struct Case {
        int channels;
        std::vector<bool> enabled; // per setup
    };
    for (const Case& c : {Case{2, {true, false, false, false, false, false}},
                          Case{10, {true, true, true, true, false, false}},
                          Case{11, {true, true, true, true, true, false}},
                          Case{12, {true, true, true, true, true, true}},
                          Case{0, {false, false, false, false, false, false}}}) {
        channelCount.set(c.channels);
        for (std::size_t i = 0; i < setups.size(); ++i) {
            EXPECT_EQ(menuView->itemEnabled.at(i), c.enabled[i]) << c.channels << " channels, setup " << i;
        }
    }

    // The user's choice, heard before it reaches the parameter.
    setStates({S, M, A, S});
    menuView->select(SevenOneFour);
    EXPECT_EQ(stateList(), std::vector<ChannelState>(12, A));
    // The menu following the parameter (host automation, a restored state, the editor opening).
    selected.set(SevenOneFour);
    setStates({S, M, A, S});
    menuView->select(SevenOneFour);
    selected.set(FiveOne);
    menuView->select(FiveOne);
    EXPECT_EQ(stateList(), (std::vector<ChannelState>{S, M, A, S, A, A, A, A, A, A, A, A}));
}

TEST_F(SpeakerViewTest, ChannelStripsFollowTheCanonicalOrderWhateverTheHostOrder)
{
    auto rowY = [](std::size_t row) { return 132 + 21 * static_cast<int>(row); };
    ComponentArray strips;
    LabelArray labels;
    std::array<FakeComponent*, 12> stripViews{};
    std::array<FakeLabel*, 12> labelViews{};
    for (std::size_t row = 0; row < 12; ++row) {
        auto strip = std::make_unique<FakeComponent>();
        strip->y = rowY(row);
        const std::string prefix = "ch" + std::to_string(row + 1);
        strip->children[prefix + "SoloTextToggle"] = {static_cast<int>(2 * row + 1), ""};
        strip->children[prefix + "MuteTextToggle"] = {static_cast<int>(2 * row + 2), ""};
        stripViews[row] = strip.get();
        strips[row] = std::move(strip);
        auto label = std::make_unique<FakeLabel>();
        labelViews[row] = label.get();
        labels[row] = std::move(label);
    }
    ChannelStripPresenter presenter(std::move(strips), std::move(labels), selected, setups, channelCount);

    struct Case {
        SetupIndex setup;
        int channels;
        // Per strip (input channel), the label shown and the row taken; an empty label means a
        // disabled strip at its own row showing its number.
        std::vector<std::pair<std::string, std::size_t>> active;
    };
    const Case cases[] = {
        {FiveOne, 6, {{"L", 0}, {"R", 1}, {"C", 2}, {"LFE", 3}, {"LS", 4}, {"RS", 5}}},
        {FiveOneLfeLast, 6, {{"L", 0}, {"R", 1}, {"LS", 4}, {"RS", 5}, {"C", 2}, {"LFE", 3}}},
        {SevenOneLfeLast, 8, {{"L", 0}, {"R", 1}, {"LRS", 6}, {"RRS", 7}, {"LS", 4}, {"RS", 5}, {"C", 2}, {"LFE", 3}}},
        {SevenZeroFour, 12, {{"L", 0}, {"R", 1}, {"C", 2}, {"LS", 3}, {"RS", 4}, {"LRS", 5}, {"RRS", 6},
                             {"LTF", 7}, {"RTF", 8}, {"LTR", 9}, {"RTR", 10}}},
        {SevenOneFour, 10, {}}, // needs twelve channels
        {Stereo, 2, {{"L", 0}, {"R", 1}}},
    };
    for (const Case& c : cases) {
        selected.set(c.setup);
        channelCount.set(c.channels);
        for (std::size_t strip = 0; strip < 12; ++strip) {
            const bool active = strip < c.active.size();
            const std::string text = active ? c.active[strip].first : std::to_string(strip + 1);
            const std::size_t row = active ? c.active[strip].second : strip;
            const std::string solo = "ch" + std::to_string(strip + 1) + "SoloTextToggle";
            const std::string mute = "ch" + std::to_string(strip + 1) + "MuteTextToggle";
            SCOPED_TRACE("setup " + std::to_string(c.setup) + ", strip " + std::to_string(strip + 1));
            EXPECT_EQ(stripViews[strip]->enabled, active);
            EXPECT_EQ(stripViews[strip]->y, rowY(row));
            EXPECT_EQ(labelViews[strip]->text, text);
            EXPECT_EQ(stripViews[strip]->children[solo].focusOrder, static_cast<int>(2 * row + 1));
            EXPECT_EQ(stripViews[strip]->children[mute].focusOrder, static_cast<int>(2 * row + 2));
            const std::string title = "channel " + std::to_string(row + 1) + " " + text;
            EXPECT_EQ(stripViews[strip]->children[solo].title, title + " solo button");
            EXPECT_EQ(stripViews[strip]->children[mute].title, title + " mute button");
        }
    }

    setups.push_back(setup("odd", {"L", "X"}));
    EXPECT_THROW(selected.set(setups.size() - 1), std::out_of_range);
}

TEST_F(SpeakerViewTest, SoloAndMuteAreExclusiveThroughTheChannelState)
{
    auto [solo, soloView] = makeFake<FakeToggleButton>();
    auto [mute, muteView] = makeFake<FakeToggleButton>();
    auto& state = states[2];
    SoloMuteButtonPresenter presenter(std::move(solo), std::move(mute), state);

    struct Case {
        const char* clicks; // s: solo, m: mute
        ChannelState state;
    };
    for (const Case& c : {Case{"s", S}, Case{"sm", M}, Case{"smm", A}, Case{"ms", S}, Case{"ss", A}}) {
        state.set(A);
        for (const char* click = c.clicks; *click != 0; ++click) {
            (*click == 's' ? soloView : muteView)->click();
        }
        EXPECT_EQ(state.get(), c.state) << c.clicks;
        EXPECT_EQ(soloView->toggled, c.state == S) << c.clicks;
        EXPECT_EQ(muteView->toggled, c.state == M) << c.clicks;
    }

    state.set(static_cast<ChannelState>(7)); // not a state: the toggles stay
    EXPECT_TRUE(muteView->toggled == false && soloView->toggled == false);
}

TEST_F(SpeakerViewTest, SpeakerButtonFollowsTheChannelOfItsLabel)
{
    auto [button, view] = makeFake<FakeTernaryButton>();
    selected.set(FiveOne);
    states[2].set(S);
    TernaryButtonPresenter presenter(std::move(button), "C", selected, setups, stateValues);
    EXPECT_EQ(view->enabled, true);
    EXPECT_EQ(view->state, S);

    view->choose(M);
    EXPECT_EQ(states[2].get(), M);
    states[2].set(A);
    EXPECT_EQ(view->state, A);

    // Not in the setup: disabled at 0, and the channel it left keeps its state.
    states[2].set(M);
    selected.set(Stereo);
    EXPECT_EQ(view->enabled, false);
    EXPECT_EQ(view->state, A);
    EXPECT_EQ(states[2].get(), M);
    view->choose(S);
    EXPECT_EQ(stateList(), (std::vector<ChannelState>{A, A, M, A, A, A, A, A, A, A, A, A}));

    // Centre is the fifth channel in this order.
    states[4].set(S);
    selected.set(FiveOneLfeLast);
    EXPECT_EQ(view->enabled, true);
    EXPECT_EQ(view->state, S);
    states[2].set(A);
    EXPECT_EQ(view->state, S);

    TestChoiceValue<unsigned long> beyond{setups.size(), 6};
    auto [other, otherView] = makeFake<FakeTernaryButton>();
    EXPECT_THROW(TernaryButtonPresenter(std::move(other), "C", beyond, setups, stateValues), std::out_of_range);
}

// The button reports the presenter's own writes like a user's choice; they must not reach a channel.
// Here the setup changes again while the presenter handles a change, so it shows 0 on a channel
// that is soloed.
TEST_F(SpeakerViewTest, SpeakerButtonNeverWritesWhatItShowsBackToTheChannel)
{
    struct Redirect : IChoiceValue<unsigned long>::Listener {
        explicit Redirect(IChoiceValue<unsigned long>& v) : value(v) {}
        void valueChanged(unsigned long index) override
        {
            if (index == FiveOne) {
                value.set(FiveOneLfeLast);
            }
        }
        IChoiceValue<unsigned long>& value;
    } redirect(selected);
    selected.addListener(&redirect);
    states[2].set(S);
    states[4].set(M);
    {
        auto [button, view] = makeFake<FakeTernaryButton>();
        TernaryButtonPresenter presenter(std::move(button), "C", selected, setups, stateValues);
        selected.set(FiveOne);
        EXPECT_EQ(view->state, A);
    }
    selected.removeListener(&redirect);
    EXPECT_EQ(states[2].get(), S);
    EXPECT_EQ(states[4].get(), M);
}

TEST_F(SpeakerViewTest, GroupAndClearButtons)
{
    auto [height, heightView] = makeFake<FakeMomentaryButton>();
    auto [horizontal, horizontalView] = makeFake<FakeMomentaryButton>();
    auto [clear, clearView] = makeFake<FakeMomentaryButton>();
    HeightButtonPresenter heightPresenter(std::move(height), selected, setups, stateValues);
    HorizontalButtonPresenter horizontalPresenter(std::move(horizontal), selected, setups, stateValues);
    ClearButtonPresenter clearPresenter(std::move(clear), stateValues);
    EXPECT_EQ(heightView->enabled, false);
    EXPECT_EQ(horizontalView->enabled, true);
    heightView->leftClick(); // no elevated speaker: nothing to do
    EXPECT_EQ(stateList(), std::vector<ChannelState>(12, A));

    selected.set(SevenOneFour);
    EXPECT_EQ(heightView->enabled, true);

    struct Case {
        FakeMomentaryButton* button;
        bool left;
        std::vector<ChannelState> before;
        std::vector<ChannelState> after;
    };
    const Case cases[] = {
        // Two of four height channels soloed: all four; again: none.
        {heightView, true, {A, A, A, A, A, A, A, A, S, A, S, A}, {A, A, A, A, A, A, A, A, S, S, S, S}},
        {heightView, true, {A, A, A, A, A, A, A, A, S, S, S, S}, {A, A, A, A, A, A, A, A, A, A, A, A}},
        {heightView, false, {A, A, A, A, A, A, A, A, S, A, M, A}, {A, A, A, A, A, A, A, A, M, M, M, M}},
        // The LFE belongs to neither group.
        {horizontalView, true, {A, A, A, A, A, A, A, A, M, A, A, A}, {S, S, S, A, S, S, S, S, M, A, A, A}},
        {horizontalView, false, {M, M, M, A, M, M, M, M, A, A, A, A}, {A, A, A, A, A, A, A, A, A, A, A, A}},
        {clearView, true, {S, M, A, S, M, A, S, M, A, S, M, S}, {A, A, A, A, A, A, A, A, A, A, A, A}},
        {clearView, false, {S, M, A, S, M, A, S, M, A, S, M, S}, {S, M, A, S, M, A, S, M, A, S, M, S}},
    };
    for (const Case& c : cases) {
        setStates(c.before);
        if (c.left) {
            c.button->leftClick();
        } else {
            c.button->rightClick();
        }
        EXPECT_EQ(stateList(), c.after) << "case " << (&c - cases);
    }

    selected.set(FiveOne);
    EXPECT_EQ(heightView->enabled, false);
}
