#pragma once

// The data set's level against the engine's stereo down-mix, measured as listeners hear it:
// K-weighted integrated loudness of the binaural rendering at default settings (each
// loudspeaker's direct response plus its room part after the room-part delay, flat headphone
// model) against that of the down-mix, for ordinary programme on the front-left loudspeaker and
// on a 7.1.4 bed. The build scales the data set so that these differences centre on 0 LU; `info`
// measures them again from the files.

#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/HrirBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quolt::veskadata
{

enum class Programme
{
    PinkNoise,
    Speech,  // speech-shaped noise in syllables, words and pauses
    Music,   // bass line, chords, kick drum and hi-hat
};
inline constexpr Programme programmes[] = {Programme::PinkNoise, Programme::Speech, Programme::Music};
const char* programmeName(Programme programme);

// Seeded test programme at an RMS level of -20 dBFS, limited to 20 Hz .. 20 kHz; the same
// arguments give the same samples.
std::vector<float> programmeSignal(Programme programme, double sampleRate, double seconds, uint64_t seed);

// The programme the level measurement feeds to loudspeaker `index` of the bed (8 s).
std::vector<float> programmeFeed(Programme programme, size_t index, double sampleRate);

// The full-range loudspeakers of the 7.1.4 setup in its channel order (front left first); the
// bed programme drives these, the LFE stays silent as loudness measurement leaves it out.
std::vector<SpeakerPosition> bedPositions();

struct LoudspeakerIrs
{
    SpeakerPosition position;
    StereoIr direct;
    StereoIr room;
    int roomDelaySamples = 0;
};

struct LevelMatch
{
    Programme programme = Programme::PinkNoise;
    bool bed = false;  // false: front-left loudspeaker alone
    double binauralLufs = 0.0;
    double downMixLufs = 0.0;
    double differenceLu() const { return binauralLufs - downMixLufs; }
};

// Every programme on bed[0] alone and on the whole bed (bedPositions() order), at sampleRate.
std::vector<LevelMatch> measureLevelMatch(const std::vector<LoudspeakerIrs>& bed, double sampleRate);

// Gain in dB that centres the differences on 0 LU (the mean of their extremes).
double centringGainDb(const std::vector<LevelMatch>& matches);

// The responses of the bed at orientation 0 as stored in a data set (HRIR set "Quolt" and the
// PBRIR file of the rate). Throws DataSetException when the files cannot be read.
std::vector<LoudspeakerIrs> bedFromFiles(const std::string& dir, int sampleRate);

// Direct-to-reverberant energy ratio (dB, both ears) of the front-left loudspeaker and the mean
// over the 7.1.4 bed, head straight, as "front-left +3.1 dB, 7.1.4 bed +2.5 dB".
std::string describeDirectToReverberant(const std::vector<LoudspeakerIrs>& bed);

// "pink noise +0.2 LU, speech -0.4 LU, music +0.6 LU" for one case.
std::string describeLevelMatch(const std::vector<LevelMatch>& matches, bool bed);

}  // namespace quolt::veskadata
