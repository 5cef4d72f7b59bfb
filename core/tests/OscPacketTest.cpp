#include "core/OscPacket.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace quolt::mirova::core;

namespace {

// Writes OSC packets byte by byte, as a sender would.
struct Writer {
    std::vector<std::uint8_t> bytes;

    Writer& string(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        do
            bytes.push_back(0);
        while (bytes.size() % 4 != 0);
        return *this;
    }
    Writer& u32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    Writer& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v >> 32)).u32(static_cast<std::uint32_t>(v)); }
    Writer& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Writer& f64(double v) { return u64(std::bit_cast<std::uint64_t>(v)); }
    Writer& element(const Writer& inner)
    {
        u32(static_cast<std::uint32_t>(inner.bytes.size()));
        bytes.insert(bytes.end(), inner.bytes.begin(), inner.bytes.end());
        return *this;
    }
    static Writer bundle() { return Writer().string("#bundle").u64(1); }
};

struct Collector final : OscPacket::Visitor {
    struct Received {
        std::string address;
        std::vector<double> arguments;
    };
    std::vector<Received> received;

    void message(const OscMessage& m) override
    {
        received.push_back({std::string(m.address), {m.arguments().begin(), m.arguments().end()}});
    }
};

Writer ypr() { return Writer().string("/ypr").string(",fff").f32(10.0f).f32(-20.5f).f32(30.0f); }

} // namespace

TEST(OscPacket, WidensEveryNumericTypeToDouble)
{
    const Writer packet = Writer()
                              .string("/a")
                              .string(",ifdhTF")
                              .u32(static_cast<std::uint32_t>(-7))
                              .f32(0.25f)
                              .f64(1e-300)
                              .u64(static_cast<std::uint64_t>(-(std::int64_t{1} << 40)));
    Collector c;
    EXPECT_EQ(OscPacket::read(packet.bytes, c), 0);
    ASSERT_EQ(c.received.size(), 1u);
    EXPECT_EQ(c.received[0].address, "/a");
    EXPECT_EQ(c.received[0].arguments, (std::vector<double>{-7.0, 0.25, 1e-300, -1099511627776.0, 1.0, 0.0}));
}

TEST(OscPacket, UnpacksNestedBundlesInOrder)
{
    const Writer inner = Writer::bundle().element(Writer().string("/pitch").string(",d").f64(5.0));
    const Writer packet = Writer::bundle().element(ypr()).element(inner).element(Writer().string("/veska/recenter"));
    Collector c;
    EXPECT_EQ(OscPacket::read(packet.bytes, c), 0);
    ASSERT_EQ(c.received.size(), 3u);
    EXPECT_EQ(c.received[0].arguments, (std::vector<double>{10.0, -20.5, 30.0}));
    EXPECT_EQ(c.received[1].address, "/pitch");
    EXPECT_EQ(c.received[2].address, "/veska/recenter");
    EXPECT_TRUE(c.received[2].arguments.empty());
}

TEST(OscPacket, SkipsWhatItCannotReadAndKeepsTheRest)
{
    auto truncated = ypr();
    truncated.bytes.resize(truncated.bytes.size() - 4);
    Writer tooDeep = Writer::bundle().element(ypr());
    for (int depth = 0; depth < OscPacket::maximumBundleDepth; ++depth)
        tooDeep = Writer::bundle().element(tooDeep);
    Writer tooMany = Writer().string("/many").string("," + std::string(OscMessage::maximumArguments + 1, 'i'));
    for (std::size_t i = 0; i <= OscMessage::maximumArguments; ++i)
        tooMany.u32(1);
    Writer oversizedElement = Writer::bundle().u32(64);
    oversizedElement.bytes.resize(oversizedElement.bytes.size() + 8);

    auto oddLength = ypr().bytes;
    oddLength.push_back(0);

    const struct {
        const char* name;
        std::vector<std::uint8_t> packet;
    } cases[] = {
        {"truncated argument", truncated.bytes},
        {"string argument", Writer().string("/ypr").string(",s").string("x").bytes},
        {"no leading slash", Writer().string("ypr").string(",f").f32(1.0f).bytes},
        {"unterminated address", Writer().u32(0x2f797072).bytes},
        {"bad type tag string", Writer().string("/ypr").string("fff").f32(1.0f).f32(1.0f).f32(1.0f).bytes},
        {"too many arguments", tooMany.bytes},
        {"bundles nested too deep", tooDeep.bytes},
        {"element larger than its bundle", oversizedElement.bytes},
        {"not a multiple of four", oddLength},
    };
    for (const auto& [name, packet] : cases) {
        SCOPED_TRACE(name);
        Collector c;
        EXPECT_GE(OscPacket::read(packet, c), 1);
        EXPECT_TRUE(c.received.empty());
    }

    // A damaged message inside a bundle leaves its neighbours readable.
    const Writer mixed = Writer::bundle().element(Writer().string("/x").string(",s").string("y")).element(ypr());
    Collector c;
    EXPECT_EQ(OscPacket::read(mixed.bytes, c), 1);
    ASSERT_EQ(c.received.size(), 1u);
    EXPECT_EQ(c.received[0].address, "/ypr");
}
