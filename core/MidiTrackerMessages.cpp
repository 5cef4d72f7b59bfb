#include "core/MidiTrackerMessages.h"

#include <algorithm>
#include <numbers>

namespace quolt::mirova::core {

namespace {

using Decoded = MidiTrackerMessages::Decoded;

constexpr std::uint8_t kSysExStart = 0xF0, kSysExEnd = 0xF7;
constexpr std::array<std::uint8_t, 3> kSupperwareId{0x00, 0x21, 0x42};

// MrHeadTracker's controllers for w, x, y, z.
constexpr int kFirstLsbController = 48, kFirstMsbController = 16;
constexpr double kMrHeadTrackerScale = 8191.0;

bool isData(std::uint8_t byte) { return byte < 0x80; }

std::optional<Decoded> orientation(const std::optional<HeadOrientation>& o)
{
    if (!o)
        return std::nullopt;
    return Decoded{Decoded::Kind::Orientation, *o};
}

std::optional<Decoded> orientation(const HeadOrientation& o) { return Decoded{Decoded::Kind::Orientation, o}; }

// Supperware's numbers: 14 bits, MSB first, two's complement, 11 fractional bits.
double supperwareNumber(std::uint8_t msb, std::uint8_t lsb)
{
    int v = (msb << 7) | lsb;
    if (v >= 0x2000)
        v -= 0x4000;
    return v / 2048.0;
}

// Supperware's axes and signs, read from its open host API (github.com/Supperware/ht-api-juce):
// HeadMatrix.h builds the head-to-room matrix from yaw about z, then pitch about x, then roll
// about y, each counter-clockwise by the right-hand rule, or from the quaternion as the same
// matrix; the head panel draws the head with it, its face towards +y, z up and x to the right of
// a rear view. So x right, y front, z up: yaw + turns left, pitch + looks up, roll + lowers the
// right ear, which is ADM-OSC's convention, and the quaternion turns the room's frame into the
// head's (the inverse of what fromQuaternion reads). Angles are in radians.
HeadOrientation fromSupperwareAngles(double yaw, double pitch, double roll)
{
    constexpr double degrees = 180.0 / std::numbers::pi;
    return HeadOrientation::fromAdmOscAngles({yaw * degrees, pitch * degrees, roll * degrees});
}

std::optional<HeadOrientation> fromSupperwareQuaternion(double w, double x, double y, double z)
{
    return HeadOrientation::fromQuaternion(w, -x, -y, -z, AxisPreset::AdmOsc);
}

} // namespace

std::optional<Decoded> MidiTrackerMessages::decode(std::span<const std::uint8_t> m)
{
    if (m.empty())
        return std::nullopt;
    if (m.front() == kSysExStart) {
        if (m.size() < 2 || m.back() != kSysExEnd)
            return std::nullopt;
        const auto body = m.subspan(1, m.size() - 2);
        if (!std::all_of(body.begin(), body.end(), isData))
            return std::nullopt;
        return systemExclusive(body);
    }
    const bool controlChangeMessage = (m.front() & 0xF0) == 0xB0;
    if (!controlChangeMessage || m.size() != 3 || !isData(m[1]) || !isData(m[2]))
        return std::nullopt;
    return controlChange(m[1], m[2]);
}

std::optional<Decoded> MidiTrackerMessages::controlChange(int controller, int value)
{
    if (controller >= kFirstLsbController && controller < kFirstLsbController + 4) {
        lsb[static_cast<std::size_t>(controller - kFirstLsbController)] = value;
        return std::nullopt;
    }
    if (controller < kFirstMsbController || controller >= kFirstMsbController + 4)
        return std::nullopt;
    const auto i = static_cast<std::size_t>(controller - kFirstMsbController);
    component[i] = (128 * value + lsb[i]) / kMrHeadTrackerScale - 1.0;
    heard |= 1u << i;
    if (heard != 0xFu)
        return std::nullopt;
    auto decoded = orientation(HeadOrientation::fromQuaternion(component[0], component[1], component[2], component[3], AxisPreset::Ambisonic));
    if (decoded)
        tracker = MidiTracker::MrHeadTracker;
    return decoded;
}

std::optional<Decoded> MidiTrackerMessages::systemExclusive(std::span<const std::uint8_t> body)
{
    // Id, then message 40h (orientation) and its format: 0 yaw/pitch/roll, 1 quaternion.
    if (body.size() < kSupperwareId.size() || !std::equal(kSupperwareId.begin(), kSupperwareId.end(), body.begin()))
        return std::nullopt;
    constexpr std::size_t header = 5;
    if (body.size() < header || body[3] != 0x40)
        return std::nullopt;
    const auto number = [&](std::size_t i) { return supperwareNumber(body[header + 2 * i], body[header + 2 * i + 1]); };
    std::optional<Decoded> decoded;
    if (body[4] == 0x00 && body.size() == header + 6)
        decoded = orientation(fromSupperwareAngles(number(0), number(1), number(2)));
    else if (body[4] == 0x01 && body.size() == header + 8)
        decoded = orientation(fromSupperwareQuaternion(number(0), number(1), number(2), number(3)));
    if (decoded)
        tracker = MidiTracker::Supperware;
    return decoded;
}

std::vector<std::uint8_t> supperwareStartMessage(SupperwareRate rate, SupperwareFormat format)
{
    // Message 0 (configure), parameter 0 (sensors: 08h on, bits 4-5 the rate), parameter 1
    // (output: 01h yaw/pitch/roll, 05h quaternion), parameter 3 (compass: 40h, report its state,
    // as the maker's own host API asks).
    const std::uint8_t rateBits = rate == SupperwareRate::Hz25 ? 0x10 : rate == SupperwareRate::Hz100 ? 0x20 : 0x00;
    const std::uint8_t formatBits = format == SupperwareFormat::Quaternion ? 0x05 : 0x01;
    return {kSysExStart, kSupperwareId[0], kSupperwareId[1], kSupperwareId[2], 0x00, 0x00, static_cast<std::uint8_t>(0x08 | rateBits),
            0x01,        formatBits,       0x03,             0x40,             kSysExEnd};
}

std::vector<std::uint8_t> supperwareZeroMessage()
{
    // Message 1 (state), parameter 0, value 1: zero.
    return {kSysExStart, kSupperwareId[0], kSupperwareId[1], kSupperwareId[2], 0x01, 0x00, 0x01, kSysExEnd};
}

} // namespace quolt::mirova::core
