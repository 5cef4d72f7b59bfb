#include "tools/veska-render/HeadTrack.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>

namespace quolt::mirova::offline {

namespace {

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parseField(const std::string& field, double& value)
{
    const std::string text = trim(field);
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return !text.empty() && error == std::errc() && end == last && std::isfinite(value);
}

// Maps any angle to [-180, 180).
float wrapDegrees(double angle)
{
    double wrapped = std::fmod(angle + 180.0, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    return static_cast<float>(wrapped - 180.0);
}

float interpolateAngle(float from, float to, double fraction)
{
    double delta = std::fmod(static_cast<double>(to) - from, 360.0);
    if (delta > 180.0)
        delta -= 360.0;
    else if (delta < -180.0)
        delta += 360.0;
    return wrapDegrees(from + fraction * delta);
}

}  // namespace

HeadTrack::HeadTrack(std::vector<HeadTrackPoint> points) : points_(std::move(points))
{
    if (points_.empty())
        throw HeadTrackException("head-track file holds no rotation");
}

namespace {

// VESKA's angles of a line's values (after the time), or empty for a quaternion of no rotation.
std::optional<Rotation> rotationOf(const double* v, size_t count, const HeadTrackFormat& format)
{
    using core::HeadOrientation;
    std::optional<HeadOrientation> orientation;
    if (count == 4) {
        orientation = HeadOrientation::fromQuaternion(v[0], v[1], v[2], v[3], format.axes);
    } else {
        const double scale = format.radians ? 180.0 / std::numbers::pi : 1.0;
        const core::YawPitchRoll angles{v[0] * scale, v[1] * scale, v[2] * scale};
        if (format.axes == core::AxisPreset::Veska)
            return Rotation{static_cast<float>(angles.yaw), static_cast<float>(angles.pitch),
                            static_cast<float>(angles.roll)};
        orientation = format.axes == core::AxisPreset::AdmOsc ? HeadOrientation::fromAdmOscAngles(angles)
                                                              : HeadOrientation::fromSceneRotatorAngles(angles);
    }
    if (!orientation)
        return std::nullopt;
    const core::YawPitchRoll angles = orientation->toYawPitchRoll();
    return Rotation{static_cast<float>(angles.yaw), static_cast<float>(angles.pitch), static_cast<float>(angles.roll)};
}

}  // namespace

HeadTrack HeadTrack::fromCsvText(const std::string& text, const std::string& sourceName, const HeadTrackFormat& format)
{
    std::vector<HeadTrackPoint> points;
    std::istringstream stream(text);
    std::string line;
    int lineNumber = 0;
    bool headerAllowed = true;
    while (std::getline(stream, line)) {
        ++lineNumber;
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#')
            continue;

        std::vector<std::string> fields;
        std::string field;
        std::istringstream lineStream(content);
        while (std::getline(lineStream, field, ','))
            fields.push_back(field);

        double values[5] = {};
        bool numeric = fields.size() == 4 || fields.size() == 5;
        for (size_t i = 0; numeric && i < fields.size(); ++i)
            numeric = parseField(fields[i], values[i]);

        const std::string where = sourceName + " line " + std::to_string(lineNumber);
        if (!numeric) {
            if (headerAllowed && !fields.empty() && !parseField(fields[0], values[0])) {
                headerAllowed = false;  // a header line such as time_s,yaw,pitch,roll
                continue;
            }
            throw HeadTrackException(where + ": expected time_s,yaw,pitch,roll or time_s,w,x,y,z, got \"" + content + "\"");
        }
        headerAllowed = false;
        if (values[0] < 0.0)
            throw HeadTrackException(where + ": time must not be negative");
        if (!points.empty() && values[0] < points.back().timeSeconds)
            throw HeadTrackException(where + ": time goes backwards");
        const double limit = format.radians ? std::numbers::pi : 180.0;
        for (size_t i = 1; fields.size() == 4 && i < 4; ++i)
            if (values[i] < -limit || values[i] > limit)
                throw HeadTrackException(where + (format.radians ? ": angles must be from -pi to pi radians"
                                                                 : ": angles must be from -180 to 180 degrees"));
        const std::optional<Rotation> rotation = rotationOf(values + 1, fields.size() - 1, format);
        if (!rotation)
            throw HeadTrackException(where + ": a quaternion must not be zero");
        points.push_back({values[0], *rotation});
    }
    if (points.empty())
        throw HeadTrackException(sourceName + " holds no rotation (lines of time_s,yaw,pitch,roll)");
    return HeadTrack(std::move(points));
}

HeadTrack HeadTrack::fromCsvFile(const std::string& path, const HeadTrackFormat& format)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HeadTrackException("cannot read head-track file " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return fromCsvText(content.str(), path, format);
}

Rotation HeadTrack::at(double t) const
{
    if (t <= points_.front().timeSeconds)
        return points_.front().rotation;
    if (t >= points_.back().timeSeconds)
        return points_.back().rotation;
    // First point strictly after t; the one before it is at or before t.
    auto next = std::upper_bound(points_.begin(), points_.end(), t,
                                 [](double time, const HeadTrackPoint& p) { return time < p.timeSeconds; });
    auto previous = next - 1;
    const double span = next->timeSeconds - previous->timeSeconds;
    const double fraction = span > 0.0 ? (t - previous->timeSeconds) / span : 1.0;
    const Rotation& a = previous->rotation;
    const Rotation& b = next->rotation;
    return {interpolateAngle(a.yaw, b.yaw, fraction), interpolateAngle(a.pitch, b.pitch, fraction),
            interpolateAngle(a.roll, b.roll, fraction)};
}

}  // namespace quolt::mirova::offline
