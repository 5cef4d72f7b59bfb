#include "core/TrackerMessages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quolt::mirova::core {

namespace {

using Decoded = TrackerMessages::Decoded;

bool finite(std::span<const double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

Decoded orientation(const HeadOrientation& o) { return {Decoded::Kind::Orientation, o}; }

std::optional<Decoded> quaternion(double w, double x, double y, double z, AxisPreset axes)
{
    if (const auto o = HeadOrientation::fromQuaternion(w, x, y, z, axes))
        return orientation(*o);
    return std::nullopt;
}

HeadOrientation fromAngles(const YawPitchRoll& angles, AxisPreset axes)
{
    switch (axes) {
    case AxisPreset::AdmOsc:
        return HeadOrientation::fromAdmOscAngles(angles);
    case AxisPreset::Ambisonic:
        return HeadOrientation::fromSceneRotatorAngles(angles);
    case AxisPreset::Veska:
    default:
        return HeadOrientation::fromYawPitchRoll(angles);
    }
}

template <typename T, std::size_t N>
std::optional<T> named(const std::pair<T, std::string_view> (&names)[N], std::string_view name)
{
    for (const auto& [value, text] : names)
        if (text == name)
            return value;
    return std::nullopt;
}

template <typename T, std::size_t N>
std::string_view nameIn(const std::pair<T, std::string_view> (&names)[N], T value)
{
    for (const auto& [v, text] : names)
        if (v == value)
            return text;
    return {};
}

using Layout = CustomTrackerAddress::Layout;
using Unit = CustomTrackerAddress::Unit;

constexpr std::pair<AxisPreset, std::string_view> axisNames[] = {
    {AxisPreset::Veska, "veska"}, {AxisPreset::AdmOsc, "adm-osc"}, {AxisPreset::Ambisonic, "ambisonic"}};
constexpr std::pair<Layout, std::string_view> layoutNames[] = {
    {Layout::Ypr, "ypr"}, {Layout::Pry, "pry"}, {Layout::Rpy, "rpy"}, {Layout::Wxyz, "wxyz"}, {Layout::Xyzw, "xyzw"}};
constexpr std::pair<Unit, std::string_view> unitNames[] = {{Unit::Degrees, "degrees"}, {Unit::Radians, "radians"}};

} // namespace

std::string_view nameOf(AxisPreset axes) { return nameIn(axisNames, axes); }
std::string_view nameOf(Layout layout) { return nameIn(layoutNames, layout); }
std::string_view nameOf(Unit unit) { return nameIn(unitNames, unit); }
std::optional<AxisPreset> axisPresetNamed(std::string_view name) { return named(axisNames, name); }
std::optional<Layout> layoutNamed(std::string_view name) { return named(layoutNames, name); }
std::optional<Unit> unitNamed(std::string_view name) { return named(unitNames, name); }

std::optional<Decoded> TrackerMessages::decode(std::string_view address, std::span<const double> a)
{
    if (!finite(a))
        return std::nullopt;
    if (!customAddress.address.empty() && address == customAddress.address)
        return decodeCustom(a);
    if (address == "/veska/recenter")
        return a.empty() ? std::optional<Decoded>(Decoded{Decoded::Kind::Recentre, {}}) : std::nullopt;

    if (a.size() == 1) {
        double* angle = address == "/yaw" ? &held.yaw : address == "/pitch" ? &held.pitch : address == "/roll" ? &held.roll : nullptr;
        if (angle == nullptr)
            return std::nullopt;
        *angle = a[0];
        return orientation(HeadOrientation::fromYawPitchRoll(held));
    }
    if (a.size() == 3) {
        const YawPitchRoll angles{a[0], a[1], a[2]};
        if (address == "/ypr")
            return orientation(HeadOrientation::fromYawPitchRoll(angles));
        if (address == "/adm/lis/ypr")
            return orientation(HeadOrientation::fromAdmOscAngles(angles));
        if (address == "/SceneRotator/ypr")
            return orientation(HeadOrientation::fromSceneRotatorAngles(angles));
        return std::nullopt;
    }
    if (a.size() == 4 && (address == "/quaternion" || address == "/SceneRotator/quaternions"))
        return quaternion(a[0], a[1], a[2], a[3], AxisPreset::Ambisonic);
    return std::nullopt;
}

std::optional<Decoded> TrackerMessages::decodeCustom(std::span<const double> a) const
{
    using Layout = CustomTrackerAddress::Layout;
    const Layout layout = customAddress.layout;
    if (layout == Layout::Wxyz || layout == Layout::Xyzw) {
        if (a.size() != 4)
            return std::nullopt;
        return layout == Layout::Wxyz ? quaternion(a[0], a[1], a[2], a[3], customAddress.axes)
                                      : quaternion(a[3], a[0], a[1], a[2], customAddress.axes);
    }
    if (a.size() != 3)
        return std::nullopt;
    const double scale = customAddress.unit == CustomTrackerAddress::Unit::Radians ? 180.0 / std::numbers::pi : 1.0;
    YawPitchRoll angles;
    switch (layout) {
    case Layout::Pry:
        angles = {a[2] * scale, a[0] * scale, a[1] * scale};
        break;
    case Layout::Rpy:
        angles = {a[2] * scale, a[1] * scale, a[0] * scale};
        break;
    case Layout::Ypr:
    default:
        angles = {a[0] * scale, a[1] * scale, a[2] * scale};
        break;
    }
    // Radians near the largest double overflow when made degrees.
    if (!finite(std::array{angles.yaw, angles.pitch, angles.roll}))
        return std::nullopt;
    return orientation(fromAngles(angles, customAddress.axes));
}

} // namespace quolt::mirova::core
