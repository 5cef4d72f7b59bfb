#include "tools/veska-data/src/Headphone.h"

#include "talm/Math.h"
#include "tools/veska-data/src/Resample.h"
#include "tools/veska-data/src/Spectrum.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

// RBJ cookbook biquad (b0, b1, b2, a0, a1, a2).
std::array<double, 6> biquad(const ParametricFilter& f, double fs)
{
    const double frequency = std::min(f.frequencyHz, 0.49 * fs);
    const double w0 = 2.0 * std::numbers::pi * frequency / fs;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * f.q);
    const double a = std::pow(10.0, f.gainDb / 40.0);
    switch (f.type)
    {
    case ParametricFilter::Type::Peak:
        return {1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a};
    case ParametricFilter::Type::LowShelf:
    {
        const double s = 2.0 * std::sqrt(a) * alpha;
        return {a * ((a + 1) - (a - 1) * cw + s), 2 * a * ((a - 1) - (a + 1) * cw), a * ((a + 1) - (a - 1) * cw - s),
                (a + 1) + (a - 1) * cw + s, -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - s};
    }
    case ParametricFilter::Type::HighShelf:
    default:
    {
        const double s = 2.0 * std::sqrt(a) * alpha;
        return {a * ((a + 1) + (a - 1) * cw + s), -2 * a * ((a - 1) + (a + 1) * cw), a * ((a + 1) + (a - 1) * cw - s),
                (a + 1) - (a - 1) * cw + s, 2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - s};
    }
    }
}

// The text matched a number pattern; digits enough to leave a double's range are refused.
double parseNumber(const std::string& text, const std::string& where)
{
    try
    {
        return std::stod(text);
    }
    catch (const std::out_of_range&)
    {
        throw HeadphoneException(where + ": number out of range: " + text.substr(0, 40));
    }
}

// Minimum-phase and linear-phase filters of `length` samples with the given magnitude
// (fftSize / 2 + 1 bins).
std::pair<std::vector<float>, std::vector<float>> designVariants(const std::vector<double>& magnitude, size_t fftSize,
                                                                 size_t length)
{
    auto minimum = inverseFft(minimumPhaseSpectrum(magnitude, fftSize), fftSize);
    minimum.resize(length);
    fadeOutTail(minimum, std::max<size_t>(1, length / 10));

    std::vector<Complex> zeroPhase(magnitude.begin(), magnitude.end());
    const auto centred = inverseFft(zeroPhase, fftSize);
    const size_t linearLength = length % 2 == 1 ? length : length - 1;
    const size_t half = linearLength / 2;
    std::vector<double> linear(linearLength);
    for (size_t i = 0; i < linearLength; ++i)
    {
        const long offset = static_cast<long>(i) - static_cast<long>(half);
        const size_t index = static_cast<size_t>((offset + static_cast<long>(fftSize)) % static_cast<long>(fftSize));
        // Hann taper over the outer tenth on each side keeps truncation ripple small.
        const double edge = std::min(i, linearLength - 1 - i) / std::max(1.0, 0.1 * linearLength);
        const double taper = edge >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge);
        linear[i] = centred[index] * taper;
    }
    return {std::vector<float>(minimum.begin(), minimum.end()), std::vector<float>(linear.begin(), linear.end())};
}

size_t filterLength(int rate)
{
    return static_cast<size_t>(std::floor(maxHeadphoneFilterSeconds * rate));
}

// The sample rates a filter is read at or made for. A FIR at a rate far below these would be
// resampled to millions of samples per second of filter.
constexpr double minimumRate = 8000.0;
constexpr double maximumRate = 768000.0;

bool isSupportedRate(double rate) { return rate >= minimumRate && rate <= maximumRate; }

void checkRates(const std::vector<int>& rates)
{
    for (int r : rates)
        if (!isSupportedRate(r))
            throw HeadphoneException("unsupported sample rate " + std::to_string(r));
}

}  // namespace

ParametricEq parseAutoEq(const std::string& text, const std::string& source)
{
    static const std::regex preampLine(R"(^\s*Preamp\s*:\s*([-+]?[0-9]*\.?[0-9]+)\s*dB\s*$)", std::regex::icase);
    static const std::regex filterLine(
        R"(^\s*Filter\s*[0-9]*\s*:\s*(ON|OFF)\s+([A-Za-z]+)\s+Fc\s+([-+]?[0-9]*\.?[0-9]+)\s*Hz(?:\s+Gain\s+([-+]?[0-9]*\.?[0-9]+)\s*dB)?(?:\s+Q\s+([-+]?[0-9]*\.?[0-9]+))?\s*$)",
        std::regex::icase);
    ParametricEq eq;
    bool anything = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string where = source + " line " + std::to_string(number);
        std::smatch m;
        if (std::regex_match(line, m, preampLine))
        {
            eq.preampDb = parseNumber(m[1], where);
            if (std::abs(eq.preampDb) > 60.0)
                throw HeadphoneException(where + ": preamp beyond +-60 dB");
            anything = true;
            continue;
        }
        if (!std::regex_match(line, m, filterLine))
            throw HeadphoneException(where + ": not an AutoEq preamp or filter line: \"" + line + "\"");
        anything = true;
        std::string type = m[2];
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        ParametricFilter f;
        if (type == "PK" || type == "PEQ")
            f.type = ParametricFilter::Type::Peak;
        else if (type == "LSC" || type == "LS")
            f.type = ParametricFilter::Type::LowShelf;
        else if (type == "HSC" || type == "HS")
            f.type = ParametricFilter::Type::HighShelf;
        else
            throw HeadphoneException(where + ": unsupported filter type " + type + " (PK, LSC and HSC are supported)");
        f.frequencyHz = parseNumber(m[3], where);
        if (m[4].matched)
            f.gainDb = parseNumber(m[4], where);
        else
            throw HeadphoneException(where + ": filter without a gain");
        if (m[5].matched)
            f.q = parseNumber(m[5], where);
        if (!(f.frequencyHz > 0.0) || f.frequencyHz > 100000.0)
            throw HeadphoneException(where + ": frequency out of range");
        if (!(f.q > 0.0) || f.q > 100.0)
            throw HeadphoneException(where + ": Q out of range");
        if (std::abs(f.gainDb) > 30.0)
            throw HeadphoneException(where + ": gain beyond +-30 dB");
        std::string state = m[1];
        if (state == "ON" || state == "on" || state == "On")
            eq.filters.push_back(f);
    }
    if (!anything)
        throw HeadphoneException(source + ": no AutoEq preamp or filter lines");
    return eq;
}

double parametricEqMagnitude(const ParametricEq& eq, double frequencyHz, double sampleRate)
{
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRate);
    double magnitude = talm::Volume::gain(eq.preampDb);
    for (const auto& f : eq.filters)
    {
        const auto c = biquad(f, sampleRate);
        const auto numerator = c[0] + c[1] * z + c[2] * z * z;
        const auto denominator = c[3] + c[4] * z + c[5] * z * z;
        magnitude *= std::abs(numerator / denominator);
    }
    return magnitude;
}

HeadphoneModel flatHeadphoneModel(const std::vector<int>& rates)
{
    HeadphoneModel model;
    model.name = flatHeadphoneName;
    model.rates = rates;
    for (size_t r = 0; r < rates.size(); ++r)
    {
        model.minimumPhase.push_back({1.0f});
        model.linearPhase.push_back({1.0f});
    }
    return model;
}

HeadphoneModel headphoneModelFromEq(const std::string& name, const ParametricEq& eq, const std::vector<int>& rates)
{
    checkRates(rates);
    HeadphoneModel model;
    model.name = name;
    model.rates = rates;
    for (int rate : rates)
    {
        const size_t length = filterLength(rate);
        const size_t fftSize = nextPowerOfTwo(4 * length);
        std::vector<double> magnitude(fftSize / 2 + 1);
        for (size_t k = 0; k < magnitude.size(); ++k)
            magnitude[k] = parametricEqMagnitude(eq, static_cast<double>(k) * rate / static_cast<double>(fftSize), rate);
        auto [minimum, linear] = designVariants(magnitude, fftSize, length);
        model.minimumPhase.push_back(std::move(minimum));
        model.linearPhase.push_back(std::move(linear));
    }
    return model;
}

HeadphoneModel headphoneModelFromFir(const std::string& name, const std::vector<double>& fir, double firRate,
                                     const std::vector<int>& rates)
{
    checkRates(rates);
    if (fir.empty())
        throw HeadphoneException(name + ": empty correction filter");
    if (!isSupportedRate(firRate))
        throw HeadphoneException(name + ": unsupported sample rate " + std::to_string(firRate) + " of the correction filter");
    // A tap beyond +-1000 (+60 dB) is no correction, and its spectrum's square overflows.
    for (double v : fir)
        if (!std::isfinite(v) || std::abs(v) > 1000.0)
            throw HeadphoneException(name + ": correction filter holds invalid samples");
    HeadphoneModel model;
    model.name = name;
    model.rates = rates;
    for (int rate : rates)
    {
        const size_t length = filterLength(rate);
        // Leading zeros keep the resampler's pre-ringing of an onset at sample 0 inside the
        // signal; only the magnitude is used, so the added delay does not matter.
        const size_t pad = 256;
        std::vector<double> padded(pad + fir.size(), 0.0);
        std::copy(fir.begin(), fir.end(), padded.begin() + static_cast<long>(pad));
        const size_t converted = static_cast<size_t>(std::ceil(static_cast<double>(padded.size() + pad) * rate / firRate));
        const auto atRate = resample(padded, firRate, rate, converted);
        const size_t fftSize = nextPowerOfTwo(std::max(4 * length, 2 * atRate.size()));
        const auto spectrum = forwardFft(atRate, fftSize);
        // A resampled impulse response spreads the same amplitude over rate / firRate times as
        // many samples; scale so the frequency response keeps its gain.
        const double gain = firRate / rate;
        std::vector<double> magnitude(spectrum.size());
        for (size_t k = 0; k < spectrum.size(); ++k)
            magnitude[k] = gain * std::abs(spectrum[k]);
        auto [minimum, linear] = designVariants(magnitude, fftSize, length);
        model.minimumPhase.push_back(std::move(minimum));
        model.linearPhase.push_back(std::move(linear));
    }
    return model;
}

HeadphoneModel headphoneModelFromFile(const std::string& name, const std::string& path, const std::vector<int>& rates)
{
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        throw HeadphoneException("headphone correction file not found or not readable: " + path);
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info))
    {
        const sf_count_t frames = info.frames;
        if (frames <= 0 || info.channels <= 0 || info.samplerate <= 0 || frames > 1 << 20)
        {
            sf_close(file);
            throw HeadphoneException(path + ": not a usable FIR filter (empty or longer than 2^20 samples)");
        }
        std::vector<double> interleaved(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
        const sf_count_t read = sf_readf_double(file, interleaved.data(), frames);
        sf_close(file);
        std::vector<double> fir(static_cast<size_t>(std::max<sf_count_t>(read, 0)));
        for (size_t i = 0; i < fir.size(); ++i)
            fir[i] = interleaved[i * static_cast<size_t>(info.channels)];
        return headphoneModelFromFir(name, fir, info.samplerate, rates);
    }
    std::ostringstream text;
    text << probe.rdbuf();
    const std::string content = text.str();
    if (content.find('\0') != std::string::npos)
        throw HeadphoneException(path + ": neither a WAV filter nor an AutoEq parametric EQ text");
    return headphoneModelFromEq(name, parseAutoEq(content, path), rates);
}

std::pair<std::string, std::string> parseHeadphoneArgument(const std::string& argument)
{
    const auto equals = argument.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size())
        throw HeadphoneException("--headphone expects NAME=FILE, got \"" + argument + "\"");
    std::string name = argument.substr(0, equals);
    if (name == flatHeadphoneName)
        throw HeadphoneException("the name \"" + name + "\" is reserved for the flat model");
    return {name, argument.substr(equals + 1)};
}

}  // namespace quolt::veskadata
