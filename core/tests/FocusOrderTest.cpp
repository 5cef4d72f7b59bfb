#include "core/FocusOrder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using quolt::mirova::core::FocusOrder;

namespace {

struct Widget {
    Widget(std::string name_, int order_, bool ignored_ = false, std::vector<Widget*> children_ = {})
        : name(std::move(name_)), order(order_), ignored(ignored_), children(std::move(children_))
    {
    }
    std::string name;
    int order;
    bool ignored;
    std::vector<Widget*> children;
};

} // namespace

TEST(FocusOrder, SortsByOrderAndSkipsDisabledComponentsBothWays)
{
    Widget a{"a", 1}, b{"b", 2}, c{"c", 3}, d{"d", 4};
    std::set<const Widget*> disabled{&b};
    // Collected in child order, not in focus order.
    FocusOrder<Widget> focus({{&c, 3}, {&a, 1}, {&d, 4}, {&b, 2}},
                             [&](const Widget& w) { return disabled.count(&w) == 0; });

    EXPECT_EQ(focus.getDefaultComponent(), &a);
    EXPECT_THAT(focus.getAllComponents(), testing::ElementsAre(&a, &b, &c, &d));

    struct Case {
        int from;
        Widget* next;
        Widget* previous;
    };
    for (const Case& step : {Case{1, &c, &d}, Case{3, &d, &a}, Case{4, &a, &c}, Case{2, &c, &a}}) {
        EXPECT_EQ(focus.getNextComponent(step.from), step.next) << "from " << step.from;
        EXPECT_EQ(focus.getPreviousComponent(step.from), step.previous) << "from " << step.from;
    }

    disabled = {&a, &b, &c, &d};
    EXPECT_EQ(focus.getNextComponent(1), nullptr);
    EXPECT_EQ(focus.getPreviousComponent(1), nullptr);

    FocusOrder<Widget> empty({}, [](const Widget&) { return true; });
    EXPECT_EQ(empty.getDefaultComponent(), nullptr);
    EXPECT_EQ(empty.getNextComponent(1), nullptr);
}

TEST(FocusOrder, CollectsOrderedComponentsDepthFirstOutsideIgnoredBranches)
{
    Widget soloA{"soloA", 3}, muteA{"muteA", 4}, stripA{"stripA", 0, false, {&soloA, &muteA}};
    Widget hiddenChild{"hiddenChild", 5}, hidden{"hidden", 6, true, {&hiddenChild}};
    Widget menu{"menu", 1}, knob{"knob", 3};
    Widget root{"root", 9, false, {&menu, &stripA, &hidden, &knob}};

    auto entries = FocusOrder<Widget>::collect(
        root, [](Widget& w) { return w.children; }, [](const Widget& w) { return w.order; },
        [](const Widget& w) { return w.ignored; });
    FocusOrder<Widget> focus(std::move(entries), [](const Widget&) { return true; });
    // Equal orders keep their depth-first order.
    EXPECT_THAT(focus.getAllComponents(), testing::ElementsAre(&menu, &soloA, &knob, &muteA));
}
