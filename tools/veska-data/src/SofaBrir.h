#pragma once

// Measured binaural room impulse responses in SOFA files, read with the netCDF C library.
//
// Accepted: MultiSpeakerBRIR (Data.IR M R E N), SingleRoomMIMOSRIR and GeneralFIR-E (M R N E),
// and single-emitter files (SingleRoomSRIR, SingleRoomDRIR: M R N), one loudspeaker per file.
// The axis order comes from Data.IR's dimension names. Angles are converted to this system's
// convention: azimuth and head yaw positive to the right (SOFA's turn left). Responses are read
// one slice at a time (nc_get_vara), never the whole variable. Not thread-safe: one reader per
// thread, or a lock.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::veskadata
{

class BrirException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct BrirEmitter
{
    double azimuth = 0.0;    // degrees, positive to the right, as seen from the listener
    double elevation = 0.0;  // degrees, up
};

struct BrirView
{
    size_t measurement = 0;
    double yaw = 0.0;  // head yaw in degrees, positive: turned right
};

struct BrirPair
{
    std::vector<double> left;
    std::vector<double> right;
};

class BrirFile
{
public:
    // Opens and checks the file; reads every small variable (positions, views, delays, rate).
    // Throws BrirException naming the file (and variable) for anything it cannot use: not SOFA,
    // an unsupported convention, R != 2, missing or mixed sample rates, views that tilt the head.
    explicit BrirFile(const std::string& path);
    ~BrirFile();
    BrirFile(const BrirFile&) = delete;
    BrirFile& operator=(const BrirFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& convention() const { return convention_; }
    double sampleRate() const { return sampleRate_; }
    const std::vector<BrirEmitter>& emitters() const { return emitters_; }
    const std::vector<BrirView>& views() const { return views_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The response of one emitter for one measurement, left ear first, with Data.Delay applied
    // as leading zeros. Throws BrirException naming file, variable and indices on a read error,
    // a NaN or a response that is zero in both ears.
    BrirPair read(size_t emitter, size_t measurement) const;

private:
    void open();  // reads and checks everything but Data.IR

    std::string path_;
    std::string convention_;
    int ncid = -1;
    int irVar = -1;
    int axisM = -1, axisR = -1, axisE = -1, axisN = -1;  // Data.IR's dimensions by role
    size_t n = 0;
    double sampleRate_ = 0.0;
    size_t leftReceiver = 0;
    std::vector<std::vector<double>> delays;  // [measurement or 0][receiver * E + emitter]
    size_t emitterCount = 1;
    std::vector<BrirEmitter> emitters_;
    std::vector<BrirView> views_;
    std::vector<std::string> warnings_;
};

// Great-circle angle between two directions, degrees.
double angleBetween(double azimuth1, double elevation1, double azimuth2, double elevation2);

}  // namespace quolt::veskadata
