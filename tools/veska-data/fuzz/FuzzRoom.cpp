// Room descriptions through the reader: a text gives a room or RoomConfigException. A room it
// accepts has finite, positive reverberation times in every band.

#include "tools/veska-data/src/RoomModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quolt::veskadata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const RoomConfig room = parseRoomConfig(std::string(reinterpret_cast<const char*>(data), size), "fuzz.yaml");
        for (const auto& times : {sabineReverbTimes(room), eyringReverbTimes(room)})
            for (const double t : times)
                if (!std::isfinite(t) || t <= 0.0)
                    std::abort();
    } catch (const RoomConfigException&) {
    }
    return 0;
}
