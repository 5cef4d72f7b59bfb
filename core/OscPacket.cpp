#include "core/OscPacket.h"

#include <bit>
#include <cstring>
#include <optional>

namespace quolt::mirova::core {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t readUint32(Bytes b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint64_t readUint64(Bytes b)
{
    return (std::uint64_t{readUint32(b)} << 32) | readUint32(b.subspan(4));
}

// An OSC string at the start of b: its text and the padded length it occupies; empty when there
// is no terminating zero.
std::optional<std::pair<std::string_view, std::size_t>> readString(Bytes b)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(b.data(), 0, b.size()));
    if (end == nullptr)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(end - b.data());
    const std::size_t padded = (length / 4 + 1) * 4;
    if (padded > b.size())
        return std::nullopt;
    return std::pair{std::string_view(reinterpret_cast<const char*>(b.data()), length), padded};
}

// Fills message from a message packet; false when it is damaged or holds a non-numeric argument.
bool readMessage(Bytes b, OscMessage& message)
{
    const auto address = readString(b);
    if (!address || address->first.empty() || address->first.front() != '/')
        return false;
    message.address = address->first;
    message.count = 0;
    b = b.subspan(address->second);
    if (b.empty())
        return true;  // a sender without type tags: no arguments
    const auto tags = readString(b);
    if (!tags || tags->first.empty() || tags->first.front() != ',')
        return false;
    b = b.subspan(tags->second);
    for (const char tag : tags->first.substr(1)) {
        if (message.count == OscMessage::maximumArguments)
            return false;
        double value = 0.0;
        switch (tag) {
        case 'i':
        case 'f':
            if (b.size() < 4)
                return false;
            value = tag == 'i' ? static_cast<double>(static_cast<std::int32_t>(readUint32(b)))
                               : static_cast<double>(std::bit_cast<float>(readUint32(b)));
            b = b.subspan(4);
            break;
        case 'd':
        case 'h':
            if (b.size() < 8)
                return false;
            value = tag == 'h' ? static_cast<double>(static_cast<std::int64_t>(readUint64(b)))
                               : std::bit_cast<double>(readUint64(b));
            b = b.subspan(8);
            break;
        case 'T':
        case 'F':
            value = tag == 'T' ? 1.0 : 0.0;
            break;
        default:
            return false;
        }
        message.values[message.count++] = value;
    }
    return true;
}

constexpr std::string_view bundleTag{"#bundle\0", 8};

int readElement(Bytes b, OscPacket::Visitor& visitor, int depth)
{
    if (b.size() >= 16 && std::string_view(reinterpret_cast<const char*>(b.data()), 8) == bundleTag) {
        if (depth >= OscPacket::maximumBundleDepth)
            return 1;
        int skipped = 0;
        b = b.subspan(16);  // tag and time tag: messages are applied on arrival
        while (!b.empty()) {
            if (b.size() < 4)
                return skipped + 1;
            const std::uint32_t size = readUint32(b);
            b = b.subspan(4);
            if (size > b.size() || size % 4 != 0)
                return skipped + 1;
            skipped += readElement(b.first(size), visitor, depth + 1);
            b = b.subspan(size);
        }
        return skipped;
    }
    OscMessage message;
    if (!readMessage(b, message))
        return 1;
    visitor.message(message);
    return 0;
}

} // namespace

int OscPacket::read(std::span<const std::uint8_t> packet, Visitor& visitor)
{
    if (packet.empty() || packet.size() % 4 != 0)
        return 1;
    return readElement(packet, visitor, 0);
}

} // namespace quolt::mirova::core
