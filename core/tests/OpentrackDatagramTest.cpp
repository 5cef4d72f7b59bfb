#include "core/OpentrackDatagram.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using namespace quolt::mirova::core;

namespace {

// x, y, z, yaw, pitch, roll as opentrack puts them on the wire: little-endian doubles.
std::vector<std::uint8_t> datagram(const std::array<double, 6>& values)
{
    std::vector<std::uint8_t> bytes;
    for (const double v : values)
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(v) >> (8 * i)));
    return bytes;
}

using Vector = std::array<double, 3>;  // room axes: x right, y up, z front

void expectAxis(const HeadOrientation& o, int column, const Vector& expected)
{
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(o.at(r, column), expected[static_cast<std::size_t>(r)], 1e-12) << "row " << r;
}

constexpr int kRight = 0, kFront = 2;

} // namespace

TEST(OpentrackDatagram, EachAxisTurnsTheHeadAsOpentrackMeansIt)
{
    const struct {
        const char* what;
        std::array<double, 6> values;
        Vector front, right;
    } cases[]{
        {"yaw 90: turned right", {0, 0, 0, 90, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {"pitch 90: looking up", {0, 0, 0, 0, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {"roll 90: right ear down", {0, 0, 0, 0, 0, 90}, {0, 0, 1}, {0, -1, 0}},
        {"the position moves nothing", {12.5, -3, 40, 0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto o = decodeOpentrackDatagram(datagram(c.values));
        ASSERT_TRUE(o.has_value());
        expectAxis(*o, kFront, c.front);
        expectAxis(*o, kRight, c.right);
    }
}

TEST(OpentrackDatagram, ACombinedPoseKeepsItsAnglesInVeskasOrder)
{
    // Yaw 30, pitch 20, roll 10, spelled out byte by byte, least significant first.
    std::vector<std::uint8_t> bytes(24, 0);
    for (const std::uint8_t high : {0x3E, 0x34, 0x24})
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, high, 0x40});
    const auto o = decodeOpentrackDatagram(bytes);
    ASSERT_TRUE(o.has_value());
    const auto angles = o->toYawPitchRoll();
    EXPECT_NEAR(angles.yaw, 30, 1e-9);
    EXPECT_NEAR(angles.pitch, 20, 1e-9);
    EXPECT_NEAR(angles.roll, 10, 1e-9);
}

TEST(OpentrackDatagram, WrongSizesAndValuesThatAreNotFiniteAreRefused)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto good = datagram({0, 0, 0, 30, 20, 10});
    for (const std::size_t size : {0, 8, 47, 49, 96}) {
        auto bytes = good;
        bytes.resize(size);
        EXPECT_FALSE(decodeOpentrackDatagram(bytes).has_value()) << size << " bytes";
    }
    for (std::size_t i = 0; i < 6; ++i)
        for (const double bad : {nan, inf, -inf}) {
            std::array<double, 6> values{0, 0, 0, 30, 20, 10};
            values[i] = bad;
            EXPECT_FALSE(decodeOpentrackDatagram(datagram(values)).has_value()) << "value " << i;
        }
}
