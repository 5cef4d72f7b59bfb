#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quolt::mirova::core {

// Keyboard focus order of a view over the components that carry an explicit focus order (1, 2, 3,
// ... in the design, so order k sits at position k - 1). The platform's traverser collects the
// components and asks this for the next or previous one; disabled components are skipped.
template <typename Component>
class FocusOrder {
public:
    struct Entry {
        Component* component = nullptr;
        int order = 0;
    };
    // Whether a component may take focus now (it and all its ancestors enabled).
    using IsEnabled = std::function<bool(const Component&)>;

    // entries: the components with an order other than 0, in depth-first child order; they are
    // sorted by order, equal orders keeping that order.
    FocusOrder(std::vector<Entry> entries_, IsEnabled isEnabled_)
        : entries(std::move(entries_)), isEnabled(std::move(isEnabled_))
    {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
    }

    // The entries under root (root itself excluded), depth first in child order: every component with
    // an order other than 0 unless it or an ancestor is ignored for accessibility. children(c) gives
    // c's children as pointers, order(c) its explicit focus order, ignored(c) whether it is ignored.
    template <typename Children, typename Order, typename Ignored>
    static std::vector<Entry> collect(Component& root, Children&& children, Order&& order, Ignored&& ignored)
    {
        std::vector<Entry> found;
        const auto visit = [&](const auto& self, Component& parent, bool parentIgnored) -> void {
            for (Component* child : children(parent)) {
                const bool childIgnored = parentIgnored || ignored(*child);
                if (!childIgnored && order(*child) != 0) {
                    found.push_back({child, order(*child)});
                }
                self(self, *child, childIgnored);
            }
        };
        visit(visit, root, false);
        return found;
    }

    Component* getDefaultComponent() const { return entries.empty() ? nullptr : entries.front().component; }

    std::vector<Component*> getAllComponents() const
    {
        std::vector<Component*> all;
        all.reserve(entries.size());
        for (const auto& entry : entries) {
            all.push_back(entry.component);
        }
        return all;
    }

    // From the component of explicit order currentOrder: the first enabled entry from position
    // currentOrder on, wrapping around; none when every entry is disabled.
    Component* getNextComponent(int currentOrder) const { return firstEnabled(currentOrder, +1); }

    // The first enabled entry from position currentOrder - 2 backwards, wrapping from the first
    // position to the last.
    Component* getPreviousComponent(int currentOrder) const { return firstEnabled(currentOrder - 2, -1); }

private:
    Component* firstEnabled(int startPosition, int step) const
    {
        const auto count = static_cast<long long>(entries.size());
        for (long long i = 0; i < count; ++i) {
            const long long position = ((startPosition + step * i) % count + count) % count;
            Component* candidate = entries[static_cast<std::size_t>(position)].component;
            if (candidate != nullptr && isEnabled(*candidate)) {
                return candidate;
            }
        }
        return nullptr;
    }

    std::vector<Entry> entries;
    IsEnabled isEnabled;
};

} // namespace quolt::mirova::core
