#include "core/OpentrackDatagram.h"

#include <array>
#include <bit>
#include <cmath>

namespace quolt::mirova::core {

namespace {

double littleEndianDouble(std::span<const std::uint8_t, 8> bytes)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bits |= std::uint64_t{bytes[i]} << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

std::optional<HeadOrientation> decodeOpentrackDatagram(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() != opentrackDatagramBytes)
        return std::nullopt;
    std::array<double, 6> values{};  // x, y, z, yaw, pitch, roll
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = littleEndianDouble(datagram.subspan(8 * i).first<8>());
        if (!std::isfinite(values[i]))
            return std::nullopt;
    }
    return HeadOrientation::fromYawPitchRoll({values[3], values[4], values[5]});
}

} // namespace quolt::mirova::core
