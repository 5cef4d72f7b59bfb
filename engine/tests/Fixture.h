#pragma once
// A tiny data set written with the project's own writers into a temporary
// folder, with impulse responses whose sample positions tell which grid
// point, loudspeaker and orientation the engine selected.
//
// HRIR (set "Quolt", 30-degree grid): the left ear is a unit impulse at the
// grid column (0..12), the right ear at 16 + the grid row (0..6); ITD 0.
// PBRIR (room resolution 30): sets L (-30/0), R (30/0), C (0/0) and an LFE
// set. The room part of orientation index k (0, 30, ..., 180, -150, ..., -30)
// is 0.5 at sample k on the left and 0.5 at sample k + 3 on the right; the
// room-part delay is 100 + 10 k samples.
// HPC: model "Test Phones", a unit impulse.

#include "engine/setups/SpeakerSetups.h"
#include "vellserial/path/Path.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quolt::mirova::engine::test {

inline constexpr int kGridStep = 30;
inline constexpr int kRoomImpulseRightOffset = 3;
inline constexpr float kRoomImpulseGain = 0.5f;
inline constexpr int kRoomDelayBase = 100;
inline constexpr int kRoomDelayStep = 10;
inline constexpr const char* kModel = "Test Phones";

// Sample index of the left-ear impulse for a direction on the grid.
int hrirLeftDelay(int azimuth);
// Sample index of the right-ear impulse for an elevation on the grid.
int hrirRightDelay(int elevation);
// Index k of a room orientation key.
int orientationIndex(int key);

class DataSet {
public:
    // Writes HRIR and HPC files for every rate and a PBRIR file for each rate of pbrirRates.
    DataSet(const std::vector<int>& rates, const std::vector<int>& pbrirRates);
    ~DataSet();

    const core::Path& path() const { return path_; }
    const std::filesystem::path& directory() const { return dir_; }

private:
    std::filesystem::path dir_;
    core::Path path_;
};

std::vector<Speaker> stereoSetup();
// L, R, C, LFE.
std::vector<Speaker> threeOneSetup();

}  // namespace quolt::mirova::engine::test
