// Writes a small valid starting corpus for the tracker fuzz targets: <dir>/osc, <dir>/opentrack,
// <dir>/midi. The bytes are spelled out as the senders put them on the wire.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// OSC: a message's address and type tags padded to 4 bytes, big-endian numbers.
const Bytes yprMessage{'/', 'y', 'p', 'r', 0, 0, 0, 0, ',', 'f', 'f', 'f', 0, 0, 0, 0,
                       0x41, 0xF0, 0, 0, 0x41, 0xA0, 0, 0, 0x41, 0x20, 0, 0};  // 30, 20, 10
const Bytes customMessage{'/', 'h', 'e', 'a', 'd', 0, 0, 0, ',', 'd', 'd', 'd', 0, 0, 0, 0,
                          0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0xBF, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // .5, -.25, 0
const Bytes recentreMessage{'/', 'v', 'e', 's', 'k', 'a', '/', 'r', 'e', 'c', 'e', 'n', 't', 'e', 'r', 0, ',', 0, 0, 0};
const Bytes quaternionMessage{'/', 'q', 'u', 'a', 't', 'e', 'r', 'n', 'i', 'o', 'n', 0, ',', 'f', 'f', 'f', 'f', 0, 0, 0,
                              0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0x80, 0, 0};  // 1, 0, 0, .25
const Bytes bundle = Bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 28} + yprMessage
                     + Bytes{0, 0, 0, 20} + recentreMessage;

// opentrack: six little-endian doubles x, y, z, yaw, pitch, roll.
const Bytes opentrackPose{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0x3E, 0x40, 0, 0, 0, 0, 0, 0, 0x34, 0x40, 0, 0, 0, 0, 0, 0, 0x24, 0x40};  // 30, 20, 10

// MIDI, each message after its length byte. MrHeadTracker: LSB then MSB of w, x, y, z (identity).
const Bytes mrHeadTracker{3, 0xB0, 48, 126, 3, 0xB0, 16, 127, 3, 0xB0, 49, 127, 3, 0xB0, 17, 63,
                          3, 0xB0, 50, 127, 3, 0xB0, 18, 63,  3, 0xB0, 51, 127, 3, 0xB0, 19, 63};
// Supperware: yaw .5, pitch -.25, roll .1 rad; then the identity quaternion.
const Bytes supperware{13, 0xF0, 0x00, 0x21, 0x42, 0x40, 0x00, 8, 0, 124, 0, 1, 77, 0xF7,
                       15, 0xF0, 0x00, 0x21, 0x42, 0x40, 0x01, 16, 0, 0, 0, 0, 0, 0, 0, 0xF7};

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz-corpus";
    for (const char* kind : {"osc", "opentrack", "midi"})
        std::filesystem::create_directories(root / kind);
    // The OSC target's first byte chooses the custom address's layout, unit and axes.
    save(root / "osc" / "ypr", Bytes{0} + yprMessage);
    save(root / "osc" / "custom-radians", Bytes{5} + customMessage);
    save(root / "osc" / "quaternion", Bytes{0} + quaternionMessage);
    save(root / "osc" / "bundle", Bytes{0} + bundle);
    save(root / "opentrack" / "pose", opentrackPose);
    save(root / "midi" / "mrheadtracker", mrHeadTracker);
    save(root / "midi" / "supperware", supperware);
    return 0;
}
