#include "editor/Adapters.h"
#include "editor/AlternatingPinger.h"
#include "editor/MainView.h"
#include "editor/Scaling.h"
#include "services/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quolt::mirova;

namespace {

struct ToggleRecorder : core::IToggleButton::Listener {
    void buttonToggled(bool on) override { reports.push_back(on); }
    std::vector<bool> reports;
};

struct ButtonRecorder : core::IButton::Listener {
    void buttonClicked() override { ++clicks; }
    void buttonStateChanged(core::ButtonState state) override { states.push_back(state); }
    int clicks = 0;
    std::vector<core::ButtonState> states;
};

struct PingCounter : core::IPinger::Listener {
    void pinged() override { ++count; }
    int count = 0;
};

} // namespace

TEST(ToggleButtonAdapter, SettingIsSilentAndAClickReportsTheNewState)
{
    juce::ToggleButton widget;
    widget.setClickingTogglesState(true);
    ToggleButton adapter(widget);
    ToggleRecorder recorder;
    adapter.addListener(&recorder);

    adapter.setToggleState(true);
    EXPECT_TRUE(widget.getToggleState());
    EXPECT_TRUE(recorder.reports.empty());

    widget.triggerClick();
    test::dispatchMessages();
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_FALSE(recorder.reports.back());
    adapter.removeListener(&recorder);
}

TEST(ButtonAdapter, ForwardsClicksAndStateChangesOnlyWhenTheStateDiffers)
{
    juce::TextButton widget;
    Button adapter(widget);
    ButtonRecorder recorder;
    adapter.addListener(&recorder);

    adapter.setState(core::ButtonState::Over);
    adapter.setState(core::ButtonState::Over);
    EXPECT_EQ(adapter.getState(), core::ButtonState::Over);
    EXPECT_EQ(recorder.states, std::vector<core::ButtonState>{core::ButtonState::Over});

    widget.triggerClick();
    test::dispatchMessages();
    EXPECT_EQ(recorder.clicks, 1);
    adapter.removeListener(&recorder);
}

TEST(ComponentAdapter, AddressesDirectChildrenByNameAndRejectsUnknownNames)
{
    juce::Component parent;
    juce::Component child("strip");
    juce::Component grandChild("inner");
    parent.addAndMakeVisible(child);
    child.addAndMakeVisible(grandChild);
    parent.setBounds(10, 20, 30, 40);
    Component adapter(parent);

    adapter.setExplicitFocusOrder("strip", 4);
    EXPECT_EQ(child.getExplicitFocusOrder(), 4);
    adapter.setComponentTitle("strip", "Channel 1");
    EXPECT_EQ(child.getTitle(), "Channel 1");
    EXPECT_THROW(adapter.getExplicitFocusOrder("inner"), std::runtime_error);
    EXPECT_THROW(adapter.setComponentTitle("missing", "x"), std::runtime_error);

    adapter.setX(5);
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(5, 20, 30, 40));
    adapter.setY(7);
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(5, 7, 30, 40));
}

TEST(SliderAdapter, SetReportsLaterFromTheMessageLoop)
{
    juce::Slider widget;
    widget.setRange(0.0, 100.0);
    Slider adapter(widget);
    struct : core::ISlider::Listener {
        void sliderValueChanged(float v) override { values.push_back(v); }
        std::vector<float> values;
    } recorder;
    adapter.addListener(&recorder);

    adapter.set(42.0f);
    EXPECT_FLOAT_EQ(adapter.get(), 42.0f);
    EXPECT_TRUE(recorder.values.empty());
    test::dispatchMessages();
    EXPECT_EQ(recorder.values, std::vector<float>{42.0f});
    adapter.removeListener(&recorder);
}

TEST(AlternatingPinger, TicksPingTheTwoFacesInTurn)
{
    AlternatingPinger pinger;
    PingCounter first, second;
    pinger.first().addListener(&first);
    pinger.second().addListener(&second);
    for (int i = 0; i < 5; ++i) {
        pinger.tick();
    }
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(second.count, 2);
    pinger.first().removeListener(&first);
    pinger.second().removeListener(&second);
}

TEST(ScaledResizableCorner, SitsInTheParentsBottomRightCornerAtTenPixelsPerScale)
{
    juce::Component parent;
    parent.setSize(1332, 792);
    ScaledResizableCorner corner(parent, nullptr);
    parent.addAndMakeVisible(corner);
    for (const auto& [scale, side] : {std::pair{1.0f, 10}, {1.5f, 15}, {0.5f, 5}}) {
        corner.setScale(scale);
        EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(1332 - side, 792 - side, side, side)) << scale;
    }
}

TEST(MainViewTraverser, SkipsDisabledComponentsInBothDirections)
{
    MainView view;
    juce::Component a, b, c, unordered;
    view.addAndMakeVisible(unordered);
    view.addAndMakeVisible(c);
    view.addAndMakeVisible(a);
    view.addAndMakeVisible(b);
    a.setExplicitFocusOrder(1);
    b.setExplicitFocusOrder(2);
    c.setExplicitFocusOrder(3);
    b.setEnabled(false);

    MainView::Traverser traverser(view);
    EXPECT_EQ(traverser.getDefaultComponent(nullptr), &a);
    EXPECT_EQ(traverser.getAllComponents(nullptr), (std::vector<juce::Component*>{&a, &b, &c}));
    EXPECT_EQ(traverser.getNextComponent(&a), &c);
    EXPECT_EQ(traverser.getNextComponent(&c), &a);
    EXPECT_EQ(traverser.getPreviousComponent(&c), &a);
    EXPECT_EQ(traverser.getPreviousComponent(&a), &c);
}
