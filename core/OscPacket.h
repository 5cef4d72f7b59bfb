#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Reads OSC 1.0 packets: a message, or a bundle of messages and bundles (nested up to a depth
// limit). Numeric arguments are widened to double: int32 (i), float32 (f), float64 (d), int64 (h),
// true/false (T, F) as 1/0. A message with any other argument type, more than maximumArguments
// numbers, or a damaged layout is skipped; the rest of its bundle is still read. Allocation-free,
// safe from any thread.
namespace quolt::mirova::core {

struct OscMessage {
    static constexpr std::size_t maximumArguments = 16;

    std::string_view address;  // a view into the packet
    std::array<double, maximumArguments> values{};
    std::size_t count = 0;

    std::span<const double> arguments() const { return {values.data(), count}; }
};

class OscPacket {
public:
    static constexpr int maximumBundleDepth = 8;

    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void message(const OscMessage& message) = 0;
    };

    // Calls the visitor for each readable message in packet order. Returns the count of messages
    // skipped as unreadable (a packet that is not OSC at all counts as one).
    static int read(std::span<const std::uint8_t> packet, Visitor& visitor);
};

} // namespace quolt::mirova::core
