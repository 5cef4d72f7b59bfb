#include "core/FocusOrder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using quolt::mirova::core::FocusOrder;

namespace {

struct Widget {
    std::string name;
};

} // namespace

TEST(FocusOrder, SortsByOrderAndSkipsDisabledComponentsBothWays)
{
    Widget a{"a"}, b{"b"}, c{"c"}, d{"d"};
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
