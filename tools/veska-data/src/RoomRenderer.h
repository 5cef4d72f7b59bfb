#pragma once

// Binaural room responses of the virtual control room for one loudspeaker, one listener
// orientation and one sample rate.
//
// Early part: image sources of the shoebox up to the configured order, each reflection through
// the HRIR of its arrival direction relative to the turned head, with the band-wise product of
// the surfaces' reflection factors and 1/r spreading (the direct sound has gain 1 at the
// loudspeaker distance), and the boundaries' low-frequency loss (lowestAxialModeHz). Late part: decaying binaural noise per band at the Eyring reverberation
// time, with the interaural coherence of a diffuse field at the ears, at the statistical energy
// density of the image-source field (a directional loudspeaker feeds it with the mean square of
// its pattern), matched to the image sources' energy just before the power-complementary join at
// the mixing time so that there is no energy step. Everything passes the loudspeaker's low-end
// roll-off (RoomConfig::speakerHighPassHz), so a room part holds no DC. The direct sound is not
// part of the room part.

#include "tools/veska-data/src/HrirBuilder.h"
#include "tools/veska-data/src/RoomModel.h"
#include "tools/veska-data/src/Spectrum.h"
#include "vellserial/DataSetLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quolt::veskadata
{

struct Reflection
{
    double delaySeconds = 0.0;  // after the direct sound
    double azimuth = 0.0;       // arrival direction in the room frame, degrees
    double elevation = 0.0;
    std::vector<double> gains;  // per band, including spreading relative to the direct sound
    int order = 0;
};

// Every image source up to the room's order for a loudspeaker at (azimuth, elevation) on the
// listener's circle, sorted by arrival time.
std::vector<Reflection> imageSources(const RoomConfig& room, double azimuth, double elevation);

// Time after the direct sound (s) up to which the image sources of the configured order are
// complete: the arrival of the earliest reflection of the next order.
double imageSourceMixingTime(const RoomConfig& room, double azimuth, double elevation);

struct RoomPart
{
    StereoIr ir;                   // starts at the first reflection
    int roomPartDelaySamples = 0;  // first reflection after the direct sound
};

// Room responses of one loudspeaker at one sample rate. Construction computes the image sources
// and the late tail (the tail does not depend on the head's orientation); render() adds the early
// reflections for one orientation. render() is const and may run on several threads at once.
class SpeakerRoom
{
public:
    // rateIndex selects the rate of the HRIR grid; the late tail is drawn from noiseSeed.
    SpeakerRoom(const RoomConfig& room, const HrirGrid& hrirs, size_t rateIndex, double azimuth,
                double elevation, uint64_t noiseSeed, double maxSeconds = vellserial::roomIrSeconds);

    // Room part for a listener turned by orientationDegrees (positive: to the right).
    RoomPart render(double orientationDegrees) const;

    int roomPartDelaySamples() const { return delaySamples; }
    double mixingTimeSeconds() const { return mixingTime; }
    size_t length() const { return partLength; }

private:
    // Factor on the tail's energy so that it continues the image sources' energy at the join.
    double calibration(size_t band, double densityPerSecond, double amplitudeDecay, double directSeconds) const;

    // One boundary hit's loss of the lowest frequencies, in place (causal).
    void boundaryHighPass(std::span<double> x) const;

    const RoomConfig& room;
    const HrirGrid& hrirs;
    size_t rateIndex;
    double sampleRate;
    std::vector<Reflection> reflections;
    int delaySamples = 0;
    double mixingTime = 0.0;
    size_t partLength = 0;
    size_t fftSize = 0;
    std::vector<std::vector<double>> weights;  // band weights of the early part, per FFT bin
    std::vector<double> lateTail[2];
    std::vector<Complex> speakerResponse;  // the loudspeaker's low-end roll-off, per FFT bin
};

// Frequency of the room's lowest axial mode: c / (2 x its longest dimension). Below it the
// image sources of a rigid sealed box add up in phase (a pressure chamber, some 20 dB above the
// audible band at 0 Hz); a real room's walls, doors and windows yield and leak there instead, so
// every boundary hit passes a second-order high-pass at this frequency.
double lowestAxialModeHz(const RoomConfig& room);

// Length in seconds the room parts need: the slowest band's reverberation time, capped.
double roomPartSeconds(const RoomConfig& room, double maxSeconds = vellserial::roomIrSeconds);

// Interaural coherence of a diffuse field at the ears at frequency f (a sinc over an effective
// ear distance; 1 at 0 Hz, near 0 above about 1.5 kHz).
double diffuseInterauralCoherence(double frequencyHz);

}  // namespace quolt::veskadata
