#pragma once

#include "core/HeadOrientation.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The head-tracker messages VESKA understands over OSC, by address, each in its sender's
// convention (see HeadOrientation for the conversions):
//   /ypr                        yaw, pitch, roll in VESKA's convention, degrees
//   /adm/lis/ypr                EBU ADM-OSC 1.0 listener orientation, degrees
//   /yaw, /pitch, /roll         VESKA's angles one at a time; the last of each is held
//   /quaternion,
//   /SceneRotator/quaternions   w, x, y, z in the ambisonic axes, as IEM SceneRotator and the
//                               SPARTA rotator read them
//   /SceneRotator/ypr           the scene rotator's angles, degrees
//   /veska/recenter             makes the present orientation straight ahead
//   one custom address          set by the user: layout, unit and axes
// Arguments arrive as numbers (the receiver widens float32, int32 and float64). A message with the
// wrong count of arguments, or any that is not finite, changes nothing. Message thread only.
namespace quolt::mirova::core {

struct CustomTrackerAddress {
    enum class Layout { Ypr, Pry, Rpy, Wxyz, Xyzw };
    enum class Unit { Degrees, Radians };

    std::string address;  // empty: no custom address
    Layout layout = Layout::Ypr;
    Unit unit = Unit::Degrees;
    // For angles: VESKA's convention, ADM-OSC's, or a scene rotator's (ambisonic).
    AxisPreset axes = AxisPreset::Veska;

    bool operator==(const CustomTrackerAddress&) const = default;
};

// The names the preferences file and veska-render's options use: "veska", "adm-osc",
// "ambisonic"; "ypr", "pry", "rpy", "wxyz", "xyzw"; "degrees", "radians". Empty for other names.
std::string_view nameOf(AxisPreset axes);
std::string_view nameOf(CustomTrackerAddress::Layout layout);
std::string_view nameOf(CustomTrackerAddress::Unit unit);
std::optional<AxisPreset> axisPresetNamed(std::string_view name);
std::optional<CustomTrackerAddress::Layout> layoutNamed(std::string_view name);
std::optional<CustomTrackerAddress::Unit> unitNamed(std::string_view name);

class TrackerMessages {
public:
    struct Decoded {
        enum class Kind { Orientation, Recentre };
        Kind kind = Kind::Orientation;
        HeadOrientation orientation;  // for Orientation
    };

    void setCustomAddress(CustomTrackerAddress custom) { customAddress = std::move(custom); }

    // Empty for an unknown address or a malformed message.
    std::optional<Decoded> decode(std::string_view address, std::span<const double> arguments);

private:
    std::optional<Decoded> decodeCustom(std::span<const double> arguments) const;

    CustomTrackerAddress customAddress;
    YawPitchRoll held;  // of /yaw, /pitch and /roll
};

} // namespace quolt::mirova::core
