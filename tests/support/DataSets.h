#pragma once

// The data sets the tests share, written by DataSet.

#include "engine/setups/SpeakerSetups.h"
#include "tests/support/DataSet.h"

#include <string>
#include <vector>

namespace quolt::mirova::test {

// Impulses whose sample positions tell which grid point, loudspeaker and orientation the engine
// selected (the engine tests).
// HRIR (30-degree grid): the left ear is a unit impulse at the grid column (0..12), the right
// ear at 16 + the grid row (0..6).
// PBRIR (orientations every 30 degrees): sets L (-30/0), R (30/0), C (0/0) and an LFE set. The
// direct and room parts of orientation index k (0, 30, ..., 180, -150, ..., -30) are 0.5 at
// sample k on the left and 0.5 at sample k + 3 on the right; the room-part delay is
// 100 + 10 k samples.
// HPC: model "Test Phones", a unit impulse.
namespace impulses {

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

// HRIR and HPC files for every rate of rates, a PBRIR file for each rate of pbrirRates.
DataSetContents contents(const std::vector<int>& rates, const std::vector<int>& pbrirRates);

std::vector<engine::Speaker> stereoSetup();
// L, R, C, LFE.
std::vector<engine::Speaker> threeOneSetup();

}  // namespace impulses

// Short noise-like IRs, so that renderings differ by direction (the processor, editor and host
// tests): an HRIR grid, a direct and a room part for every loudspeaker position of the embedded
// setups, and two headphone models.
namespace noise {

inline constexpr const char* modelA = "Model A";
inline constexpr const char* modelB = "Model B";

// Every file at every rate.
DataSetContents contents(const std::vector<int>& rates);
// Flat filters for these models; they differ in gain (model n has 1/n), so that renderings show
// which one was used.
std::vector<HeadphoneModel> flatModels(const std::vector<std::string>& names);

}  // namespace noise

// Levels that tell the side and the headphone model (the veska-render tests).
// HRIR (30-degree grid, 44100 and 48000 Hz): an impulse at sample 0 on each ear whose gain
// depends on the azimuth (louder on the side the sound comes from).
// PBRIR (48000 Hz only, orientations every 30 degrees): the loudspeakers of Stereo and 5.1 and an
// LFE set; the direct part is a unit impulse, the room part decays over about 1000 samples,
// 100 samples after the direct part.
// HPC (44100 and 48000 Hz): "Veltran Test B" and "Other Phones" are unit impulses,
// "Kaldervine Test" halves the level.
namespace levels {

inline constexpr int rate = 48000;
inline constexpr int roomDelaySamples = 100;
inline constexpr int roomLength = 1024;

DataSetContents contents();

}  // namespace levels

}  // namespace quolt::mirova::test
