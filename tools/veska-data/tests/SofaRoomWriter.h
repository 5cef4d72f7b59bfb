#pragma once

// Writes small SOFA room-response files through the netCDF C library, for the tests.
//
// Each response encodes where it came from. For emitter e at SOFA azimuth a and a view at SOFA
// yaw v (both counter-clockwise), with rel = a - v: direct impulse at sample 100, reflection A
// of 0.02 (e + 1) at 340, reflection B of 0.2 at 340 + 880 + round(v); the left ear carries them
// times 1 + 0.5 sin(rel), the right ear times 1 - 0.5 sin(rel). An optional diffuse tail from
// reflection A on (noise seeded by view, ear and emitter, so every view's differs) and a steady
// noise floor make it a room response with a decay and a floor.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quolt::veskadata::test
{

inline constexpr size_t reflectionA = 340;
inline constexpr size_t reflectionBOffset = 880;  // after A, plus the view's SOFA yaw

enum class IrLayout
{
    EmitterBeforeSamples,  // M R E N
    EmitterAfterSamples,   // M R N E
    SingleEmitter,         // M R N
};

enum class Coordinates
{
    Cartesian,
    Spherical,
    Untyped,  // cartesian without a Type attribute
};

struct SofaRoom
{
    std::string convention = "MultiSpeakerBRIR";
    IrLayout layout = IrLayout::EmitterBeforeSamples;
    bool compressed = true;
    Coordinates coordinates = Coordinates::Spherical;
    bool swapReceivers = false;       // receiver 0 is the right ear
    double sampleRate = 48000.0;
    std::vector<std::pair<double, double>> emitters;  // SOFA azimuth, elevation
    std::vector<double> views;        // SOFA yaw of each measurement
    double viewElevation = 0.0;
    int rightEarDelay = 0;            // Data.Delay of the right ear; its samples start that much earlier
    bool nan = false;                 // a NaN in the first response
    size_t length = 2400;
    double tailLevel = 0.0;           // RMS of the diffuse tail at reflection A (0: none)
    double decaySeconds = 0.2;        // time for the tail to fall by 60 dB
    double noiseLevel = 0.0;          // RMS of the noise floor over the whole response (0: none)
    bool checksummed = false;         // Data.IR uncompressed, one chunk per measurement, Fletcher-32
};

// Throws std::runtime_error when netCDF fails.
void writeSofaRoom(const std::string& path, const SofaRoom& room);

// The samples writeSofaRoom stores for one measurement, emitter and ear (Data.Delay not undone).
std::vector<double> sofaRoomResponse(const SofaRoom& room, size_t view, size_t emitter, bool leftEar);

// --brir-map arguments that put every loudspeaker of the built-in setups and the LFE on one
// emitter (numbered from 1).
std::vector<std::pair<std::string, std::string>> mapEveryLoudspeakerTo(int emitter);

// Every 15 degrees from -180 (SOFA yaw); with step 2, 10, ... likewise.
std::vector<double> yawGrid(double step, double from = -180.0, double to = 180.0);

}  // namespace quolt::veskadata::test
