#pragma once

#include <cstdint>
#include <string_view>

namespace quolt::mirova::core
{

// FNV-1a, 64 bit. Fixed across builds and runs, so hashes may be compared between instances.
constexpr std::uint64_t hashParameterId(std::string_view id) noexcept
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : id)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}
