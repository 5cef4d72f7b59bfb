#pragma once

// Reading a measured HRIR set from a SOFA file (SimpleFreeFieldHRIR) with libmysofa, converted
// to this system's angle convention: azimuth positive to the listener's right, elevation up.

#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::veskadata
{

class SofaException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct MeasuredDirection
{
    double azimuth = 0.0;    // degrees, -180 < az <= 180, positive to the right
    double elevation = 0.0;  // degrees, -90 .. 90
    std::vector<double> left;
    std::vector<double> right;
};

struct MeasuredHrirSet
{
    double sampleRate = 0.0;
    std::vector<MeasuredDirection> directions;
    std::string title;  // the file's Title attribute, or its file name
};

// Throws SofaException with a readable reason when the file is missing, not SOFA, not two
// receivers, or holds no usable measurements. Integer onset delays stored in Data.Delay are
// applied to the impulse responses.
MeasuredHrirSet loadSofa(const std::string& path);

// Where Debian's libmysofa1 installs the MIT KEMAR set.
inline constexpr const char* defaultSofaPath = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

}  // namespace quolt::veskadata
