// A stream of MIDI messages through one decoder: each message is a length byte and that many
// bytes (fewer at the end of the input), so that malformed and truncated messages occur too.

#include "FuzzSupport.h"

#include "core/MidiTrackerMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quolt::mirova::core;
    MidiTrackerMessages decoder;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const auto decoded = decoder.decode({data + at + 1, length});
        at += 1 + length;
        if (!decoded)
            continue;
        fuzzing::require(decoded->kind == MidiTrackerMessages::Decoded::Kind::Orientation);
        fuzzing::require(decoder.detected() != MidiTracker::None);
        fuzzing::checkOrientation(decoded->orientation);
    }
    return 0;
}
