// OSC packets through the reader and every message through the tracker decoder. The first byte
// chooses the custom address's layout, unit and axes; the rest is the packet.

#include "FuzzSupport.h"

#include "core/OscPacket.h"
#include "core/TrackerMessages.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace quolt::mirova::core;

struct Decoder final : OscPacket::Visitor {
    std::span<const std::uint8_t> packet;
    TrackerMessages messages;

    void message(const OscMessage& m) override
    {
        const auto* first = reinterpret_cast<const char*>(packet.data());
        fuzzing::require(m.address.data() >= first && m.address.data() + m.address.size() <= first + packet.size());
        fuzzing::require(m.count <= OscMessage::maximumArguments);
        const auto decoded = messages.decode(m.address, m.arguments());
        if (decoded && decoded->kind == TrackerMessages::Decoded::Kind::Orientation)
            fuzzing::checkOrientation(decoded->orientation);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Decoder decoder;
    const int choice = data[0];
    decoder.messages.setCustomAddress({"/head", static_cast<CustomTrackerAddress::Layout>(choice % 5),
                                       static_cast<CustomTrackerAddress::Unit>(choice / 5 % 2),
                                       static_cast<AxisPreset>(choice / 10 % 3)});
    decoder.packet = {data + 1, size - 1};
    const int skipped = OscPacket::read(decoder.packet, decoder);
    fuzzing::require(skipped >= 0);
    return 0;
}
