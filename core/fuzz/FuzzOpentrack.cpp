// opentrack datagrams of any size and content.

#include "FuzzSupport.h"

#include "core/OpentrackDatagram.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto orientation = quolt::mirova::core::decodeOpentrackDatagram({data, size});
    if (orientation)
        fuzzing::checkOrientation(*orientation);
    return 0;
}
