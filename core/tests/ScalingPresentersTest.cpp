#include "core/ScalingPresenters.h"
#include "core/tests/TestFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;

namespace {

constexpr Size design{888, 528};

// The editor window: setSize takes the size as given; a user's drag goes through the aspect ratio
// and limits. Either reports resized only when the size changes.
struct FakeWindow : IConstrainedResizeComponent {
    void setAspectRatio(float r) override { aspect = r; }
    void setSizeLimits(Size lo, Size hi) override
    {
        minimum = lo;
        maximum = hi;
    }
    void setSize(Size s) override { apply(s); }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }

    void drag(int width)
    {
        const int w = std::clamp(width, minimum.width, maximum.width);
        apply({w, static_cast<int>(std::lround(w / aspect))});
    }
    void apply(Size s)
    {
        if (s.width == size.width && s.height == size.height) {
            return;
        }
        size = s;
        listeners.call([s](Listener& l) { l.resized(s); });
    }

    Size size{0, 0};
    float aspect = 0.0f;
    Size minimum;
    Size maximum;
    ListenerList<Listener> listeners;
};

struct FakeScreen : IScreenSizeChangeNotifier {
    Size getCurrentScreenSize() override { return size; }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void moveTo(Size s)
    {
        size = s;
        listeners.call([s](Listener& l) { l.screenSizeChanged(s); });
    }
    Size size;
    ListenerList<Listener> listeners;
};

struct FakeScaled : IScaleComponent {
    void setScale(float s) override { scale = s; }
    float scale = 0.0f;
};

// The editor's objects in its order of construction.
struct Editor {
    Editor(float preference, Size screenSize) : preferred(float(preference)), effective(preferred.get())
    {
        screen.size = screenSize;
        presenters.push_back(factory.createConstrainedResizeComponentPresenter(window, preferred, effective, design));
        presenters.push_back(factory.createScalePresenter(content, effective));
        presenters.push_back(factory.createScalePresenter(grip, effective));
        synchronizer = factory.createUiScaleSynchronizer(screen, preferred, effective, design);
    }

    void expectScale(float scale)
    {
        EXPECT_EQ(effective.get(), scale);
        EXPECT_EQ(preferred.get(), scale);
        EXPECT_EQ(content.scale, scale);
        EXPECT_EQ(grip.scale, scale);
        EXPECT_EQ(window.size.width, std::lround(design.width * scale));
        EXPECT_EQ(window.size.height, std::lround(design.height * scale));
    }

    test::TestFactory factory;
    FloatValue preferred;
    FloatValue effective;
    FakeWindow window;
    FakeScreen screen;
    FakeScaled content;
    FakeScaled grip;
    std::vector<std::unique_ptr<IPresenter>> presenters;
    std::unique_ptr<ISynchronizer> synchronizer;
};

} // namespace

TEST(Scaling, OpeningScaleStepsDownUntilTheWindowFitsTheScreen)
{
    struct Case {
        float preference;
        Size screen;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {1.0f, {1920, 1200}, 1.0f},
        {2.0f, {1600, 1000}, 1.75f}, // 1776 is not below 1600; 1554 by 924 fits
        {1.3f, {1154, 1000}, 1.25f}, // exactly as wide as the screen does not fit; one step, not to 1.0
        {1.0f, {888, 1000}, 0.75f},
        {1.0f, {1000, 528}, 0.75f},  // exactly as tall
        {2.0f, {600, 400}, 0.5f},
        {2.0f, {300, 200}, 0.5f},    // nothing fits: the smallest scale
        // Damaged preferences: outside the scales the window can show, or not a number.
        {5.0f, {4000, 3000}, 2.0f},
        {-1.0f, {1920, 1200}, 0.5f},
        {nan, {1920, 1200}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preference " << c.preference << " on " << c.screen.width << "x"
                                        << c.screen.height);
        Editor editor(c.preference, c.screen);
        editor.expectScale(c.scale);
        EXPECT_EQ(editor.window.aspect, 888.0f / 528.0f);
        EXPECT_EQ(editor.window.minimum.width, 444);
        EXPECT_EQ(editor.window.minimum.height, 264);
        EXPECT_EQ(editor.window.maximum.width, 1776);
        EXPECT_EQ(editor.window.maximum.height, 1056);
    }
}

TEST(Scaling, GripDragSetsThePreference)
{
    Editor editor(1.0f, {2560, 1440});
    editor.window.drag(1332);
    editor.expectScale(1.5f);
    editor.window.drag(3000);
    editor.expectScale(2.0f);
    editor.window.drag(100);
    editor.expectScale(0.5f);
    editor.window.drag(1000); // between the steps
    EXPECT_EQ(editor.preferred.get(), 1000.0f / 888.0f);
    EXPECT_EQ(editor.content.scale, 1000.0f / 888.0f);
    EXPECT_EQ(editor.window.size.width, 1000);
}

TEST(Scaling, ScreenChangeRechecksTheScale)
{
    Editor editor(2.0f, {2560, 1440});
    editor.expectScale(2.0f);
    editor.screen.moveTo({1600, 1000});
    editor.expectScale(1.75f);
    // The reduced preference is kept when the window returns to the large screen.
    editor.screen.moveTo({2560, 1440});
    editor.expectScale(1.75f);
}

TEST(Scaling, TornDownPresentersStopListening)
{
    auto editor = std::make_unique<Editor>(1.0f, Size{1920, 1200});
    editor->synchronizer.reset();
    editor->presenters.clear();
    EXPECT_EQ(editor->window.listeners.size(), 0u);
    EXPECT_EQ(editor->screen.listeners.size(), 0u);
    editor->preferred.set(1.5f);
    editor->effective.set(1.5f);
    EXPECT_EQ(editor->window.size.width, 888);
    EXPECT_EQ(editor->content.scale, 1.0f);
}
