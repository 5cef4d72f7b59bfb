// Head-track CSV texts through the reader. The first byte chooses the format (axes and unit); the
// rest is the text. A text is read or refused with HeadTrackException; a track read gives, at
// every point's time and between points, finite angles in [-180, 180].

#include "tools/veska-render/HeadTrack.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quolt::mirova::offline;

namespace {

void check(const Rotation& r)
{
    for (const float angle : {r.yaw, r.pitch, r.roll})
        if (!std::isfinite(angle) || angle < -180.0f || angle > 180.0f)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const HeadTrackFormat format{static_cast<quolt::mirova::core::AxisPreset>(data[0] % 3), data[0] / 3 % 2 == 1};
    try {
        const HeadTrack track = HeadTrack::fromCsvText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.csv", format);
        const auto& points = track.points();
        for (std::size_t i = 0; i < points.size(); ++i) {
            check(track.at(points[i].timeSeconds));
            if (i > 0)
                check(track.at(0.5 * (points[i - 1].timeSeconds + points[i].timeSeconds)));
        }
    } catch (const HeadTrackException&) {
    }
    return 0;
}
