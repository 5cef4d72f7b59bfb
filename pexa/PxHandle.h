#pragma once

// Internal glue for the px_ C interface: each handle wraps one object, and creation never
// lets an exception escape across the C boundary.

#include <new>
#include <utility>

namespace quolt::pexa::detail {

template <typename T>
struct PxHandle {
    template <typename... Args>
    explicit PxHandle(Args&&... args) : impl(std::forward<Args>(args)...)
    {}

    T impl;
};

template <typename Handle, typename... Args>
Handle* createHandle(Args&&... args) noexcept
{
    try {
        return new Handle(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}

} // namespace quolt::pexa::detail
