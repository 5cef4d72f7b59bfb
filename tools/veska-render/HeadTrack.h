#pragma once

// Head-rotation trajectory: CSV lines "time_s,yaw,pitch,roll" or, from a tracker's log,
// "time_s,w,x,y,z" (a quaternion turning the head's frame into the room's). The format says the
// angles' unit and the axes (or, for angles, the convention) they are written in; by default
// VESKA's angles in degrees. A header line, blank lines and lines starting with '#' are skipped.
// Times must not decrease.

#include "core/HeadOrientation.h"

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

struct HeadTrackFormat {
    // Angles in VESKA's convention, ADM-OSC's or a scene rotator's; quaternions in those axes.
    core::AxisPreset axes = core::AxisPreset::Veska;
    bool radians = false;
};

class HeadTrack {
public:
    explicit HeadTrack(std::vector<HeadTrackPoint> points);

    // Throws HeadTrackException naming the file and line of the first bad line.
    static HeadTrack fromCsvText(const std::string& text, const std::string& sourceName,
                                 const HeadTrackFormat& format = {});
    static HeadTrack fromCsvFile(const std::string& path, const HeadTrackFormat& format = {});

    // Rotation at time t: linear between points (yaw, pitch and roll each take the shorter
    // way round the circle), held before the first and after the last point. The result
    // lies in [-180, 180].
    Rotation at(double timeSeconds) const;

    const std::vector<HeadTrackPoint>& points() const { return points_; }

private:
    std::vector<HeadTrackPoint> points_;
};

}  // namespace quolt::mirova::offline
