#pragma once

// The virtual control room: a shoebox with frequency-dependent absorption per surface, the
// listener at the sweet spot and the loudspeakers on a circle around the listener. Described by
// a small YAML file; every key is optional and falls back to the built-in room.
//
// Frames: the room box spans x from the left wall (0) to the right wall (width), y from the
// floor (0) to the ceiling (height), z from the back wall (0) to the front wall (length). The
// listener looks toward the front wall: head x to the right, y up, z to the front.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::veskadata
{

class RoomConfigException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum RoomSurface
{
    LeftWall,
    RightWall,
    Floor,
    Ceiling,
    BackWall,
    FrontWall,
    SurfaceCount
};

struct RoomConfig
{
    double width = 6.4;     // m
    double length = 6.0;    // m
    double height = 3.2;    // m
    double listenerFromLeftWall = 3.2;
    double listenerFromFrontWall = 3.0;
    double earHeight = 1.2;
    double speakerDistance = 2.0;  // m from the listener's head
    int imageSourceOrder = 6;
    double speedOfSound = 343.0;   // m/s
    std::vector<double> bandsHz{125, 250, 500, 1000, 2000, 4000, 8000};
    // Energy absorption coefficient per surface and band (0 .. 0.99).
    std::array<std::vector<double>, SurfaceCount> absorption;
    // Loudspeaker directivity per band: the omnidirectional share a of the pattern
    // a + (1 - a) cos(angle off axis); 1 is omnidirectional, 0.5 a cardioid (0.5 .. 1).
    std::vector<double> speakerDirectivity{1.0, 0.95, 0.85, 0.7, 0.6, 0.55, 0.5};
    // The loudspeakers' low-end roll-off (a studio monitor's): Butterworth high-pass on the room
    // parts. The direct sound's short responses keep their flat low end.
    double speakerHighPassHz = 40.0;
    int speakerHighPassOrder = 4;  // 1 .. 8

    double volume() const { return width * length * height; }
    double surfaceArea(RoomSurface s) const;
    double totalSurfaceArea() const { return 2.0 * (width * length + width * height + length * height); }
};

// The built-in control room: 6.4 m x 6.0 m x 3.2 m, reverberation time about 0.3 s at 125 Hz
// falling to about 0.2 s at 8 kHz.
RoomConfig defaultRoomConfig();

// Reads a room description. Throws RoomConfigException naming the file and the problem (unknown
// key, wrong type, value out of range, loudspeakers outside the room).
RoomConfig loadRoomConfig(const std::string& path);
RoomConfig parseRoomConfig(const std::string& yamlText, const std::string& sourceName);

// Throws RoomConfigException when the room cannot hold the listener and loudspeakers.
void validateRoomConfig(const RoomConfig& room, const std::string& sourceName);

// Reverberation time per band in seconds.
std::vector<double> sabineReverbTimes(const RoomConfig& room);
std::vector<double> eyringReverbTimes(const RoomConfig& room);

// The built-in description as YAML text (documentation and a starting point for users).
std::string defaultRoomYaml();

}  // namespace quolt::veskadata
