#pragma once

// Headphone-correction models: the flat model that corrects nothing, and users' corrections from
// a FIR WAV file or a parametric EQ text in the AutoEq format. Every model gets a minimum-phase
// and a linear-phase filter at every output rate, each at most 100 ms long.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quolt::veskadata
{

class HeadphoneException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* flatHeadphoneName = "Flat (no correction)";
inline constexpr double maxHeadphoneFilterSeconds = 0.1;

struct ParametricFilter
{
    enum class Type
    {
        Peak,
        LowShelf,
        HighShelf
    };
    Type type = Type::Peak;
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
    double q = 0.7071;

    bool operator==(const ParametricFilter&) const = default;
};

struct ParametricEq
{
    double preampDb = 0.0;
    std::vector<ParametricFilter> filters;  // enabled filters only, in file order
};

// Parses "Preamp: -6.2 dB" and "Filter 1: ON PK Fc 105 Hz Gain 6.0 dB Q 0.70" lines (types PK,
// LSC, HSC; LS and HS are read as LSC and HSC). Blank lines and lines starting with # are
// skipped; filters switched OFF are dropped. Throws HeadphoneException naming the line otherwise.
ParametricEq parseAutoEq(const std::string& text, const std::string& sourceName);

// Magnitude (linear) of the whole EQ, preamp included, at frequency f for sample rate fs.
double parametricEqMagnitude(const ParametricEq& eq, double frequencyHz, double sampleRate);

struct HeadphoneModel
{
    std::string name;
    std::vector<int> rates;
    std::vector<std::vector<float>> minimumPhase;  // per rate
    std::vector<std::vector<float>> linearPhase;   // per rate
};

// A unit impulse at every rate, for both phase variants.
HeadphoneModel flatHeadphoneModel(const std::vector<int>& rates);

HeadphoneModel headphoneModelFromEq(const std::string& name, const ParametricEq& eq, const std::vector<int>& rates);

// fir: the correction filter at firRate (any phase; only its magnitude response is used). A rate
// outside 8 to 768 kHz, like an output rate there, and a sample that is not finite or beyond
// +-1000 raise HeadphoneException.
HeadphoneModel headphoneModelFromFir(const std::string& name, const std::vector<double>& fir, double firRate,
                                     const std::vector<int>& rates);

// Reads a FIR WAV (channel 0 is the filter) or, when the file is not audio, an AutoEq text.
HeadphoneModel headphoneModelFromFile(const std::string& name, const std::string& path, const std::vector<int>& rates);

// Splits a --headphone argument "NAME=FILE" at the first '='. Throws HeadphoneException when a
// part is empty or the name is the flat model's.
std::pair<std::string, std::string> parseHeadphoneArgument(const std::string& argument);

}  // namespace quolt::veskadata
