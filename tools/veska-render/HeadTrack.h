#pragma once

// Head-rotation trajectory: CSV lines "time_s,yaw,pitch,roll" (degrees). A header line,
// blank lines and lines starting with '#' are skipped. Times must not decrease.

#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

class HeadTrackException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rotation {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    friend bool operator==(const Rotation&, const Rotation&) = default;
};

struct HeadTrackPoint {
    double timeSeconds;
    Rotation rotation;
};

class HeadTrack {
public:
    explicit HeadTrack(std::vector<HeadTrackPoint> points);

    // Throws HeadTrackException naming the file and line of the first bad line.
    static HeadTrack fromCsvText(const std::string& text, const std::string& sourceName);
    static HeadTrack fromCsvFile(const std::string& path);

    // Rotation at time t: linear between points (yaw, pitch and roll each take the shorter
    // way round the circle), held before the first and after the last point. The result
    // lies in [-180, 180].
    Rotation at(double timeSeconds) const;

    const std::vector<HeadTrackPoint>& points() const { return points_; }

private:
    std::vector<HeadTrackPoint> points_;
};

}  // namespace quolt::mirova::offline
