#include "tools/veska-data/src/Level.h"

#include "engine/render/DownMix.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "pexa/loudness/Loudness.h"
#include "talm/Math.h"
#include "tools/veska-data/src/Spectrum.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

constexpr double programmeRmsDb = -20.0;
constexpr double programmeSeconds = 8.0;
constexpr double audibleFromHz = 20.0;
constexpr double audibleToHz = 20000.0;

void normalise(std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(x.size(), 1)));
    const double gain = rms > 0.0 ? talm::Volume::gain(programmeRmsDb) / rms : 0.0;
    for (double& v : x)
        v *= gain;
}

// Kellet's pink filter over white noise.
std::vector<double> pink(size_t count, std::mt19937_64& random)
{
    std::normal_distribution<double> white(0.0, 1.0);
    double b[7]{};
    std::vector<double> out(count);
    for (double& x : out)
    {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        x = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
    }
    return out;
}

void lowPass(std::vector<double>& x, double cornerHz, double rate)
{
    const double a = std::exp(-2.0 * std::numbers::pi * cornerHz / rate);
    double y = 0.0;
    for (double& v : x)
        v = y = (1.0 - a) * v + a * y;
}

// Long-term speech spectrum (a broad peak near 300 to 500 Hz, falling on both sides), in
// syllables of 120 to 300 ms, words of two to five syllables and pauses between words.
std::vector<double> speech(size_t count, double rate, std::mt19937_64& random)
{
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<double> x(count);
    for (double& v : x)
        v = white(random);
    lowPass(x, 500.0, rate);
    firstOrderHighPass(x, 120.0, rate);
    firstOrderHighPass(x, 120.0, rate);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> envelope(count, 0.0);
    size_t at = static_cast<size_t>(0.1 * rate);
    while (at < count)
    {
        const int syllables = 2 + static_cast<int>(uniform(random) * 4.0);
        for (int s = 0; s < syllables && at < count; ++s)
        {
            const auto length = static_cast<size_t>((0.12 + 0.18 * uniform(random)) * rate);
            const double peak = 0.5 + 0.5 * uniform(random);
            for (size_t i = 0; i < length && at + i < count; ++i)
            {
                const double shape = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
                envelope[at + i] = peak * shape * shape;
            }
            at += length + static_cast<size_t>((0.02 + 0.04 * uniform(random)) * rate);
        }
        at += static_cast<size_t>((0.15 + 0.35 * uniform(random)) * rate);
    }
    for (size_t i = 0; i < count; ++i)
        x[i] *= envelope[i];
    return x;
}

// A band at 120 beats per minute: kick drum on the beats, snare between them, hi-hat on every
// eighth, a bass note on every eighth (E1 to E3), a lead note on every eighth (C4 to C7) and a
// four-note chord on every other beat (C3 to C6), pitches drawn from the chromatic scale.
std::vector<double> music(size_t count, double rate, std::mt19937_64& random)
{
    std::vector<double> x(count, 0.0);
    std::uniform_int_distribution<int> semitone(0, 35);
    std::normal_distribution<double> white(0.0, 1.0);
    auto pitch = [&](double lowestHz, int range) { return lowestHz * std::pow(2.0, (semitone(random) % range) / 12.0); };
    auto tone = [&](size_t start, double f0, int harmonics, double exponent, double decaySeconds, double level) {
        const auto length = std::min(count - start, static_cast<size_t>(4.0 * decaySeconds * rate));
        for (size_t i = 0; i < length; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            double v = 0.0;
            for (int n = 1; n <= harmonics && n * f0 < 0.45 * rate; ++n)
                v += std::sin(2.0 * std::numbers::pi * n * f0 * t) / std::pow(n, exponent);
            x[start + i] += level * v * std::exp(-t / decaySeconds);
        }
    };
    auto burst = [&](size_t start, const std::vector<double>& noise, double decaySeconds, double level) {
        for (size_t i = 0; i < noise.size() && start + i < count; ++i)
            x[start + i] += level * noise[i] * std::exp(-static_cast<double>(i) / (decaySeconds * rate));
    };
    std::vector<double> hat(static_cast<size_t>(0.15 * rate));
    std::vector<double> snare(static_cast<size_t>(0.4 * rate));
    for (auto* noise : {&hat, &snare})
        for (double& v : *noise)
            v = white(random);
    for (int pass = 0; pass < 3; ++pass)
        firstOrderHighPass(hat, 5000.0, rate);
    firstOrderHighPass(snare, 200.0, rate);
    lowPass(snare, 4000.0, rate);
    const auto eighth = static_cast<size_t>(0.25 * rate);
    for (size_t step = 0; step * eighth < count; ++step)
    {
        const size_t start = step * eighth;
        burst(start, hat, 0.03, 0.1);
        tone(start, pitch(41.2, 24), 8, 1.0, 0.25, 0.22);
        tone(start, pitch(261.6, 36), 5, 1.2, 0.2, 0.12);
        if (step % 2 == 1)
        {
            burst(start, snare, 0.1, 0.25);
            continue;
        }
        // Kick: a sine gliding from 120 Hz down to 50 Hz.
        double phase = 0.0;
        for (size_t i = 0; i < static_cast<size_t>(0.4 * rate) && start + i < count; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            phase += 2.0 * std::numbers::pi * (50.0 + 70.0 * std::exp(-t / 0.03)) / rate;
            x[start + i] += 0.35 * std::sin(phase) * std::exp(-t / 0.08);
        }
        if (step % 4 == 0)
            for (int note = 0; note < 4; ++note)
                tone(start, pitch(130.8, 36), 6, 1.5, 1.0, 0.08);
    }
    return x;
}

// Rendering of the driven loudspeakers (an empty feed is silent) to both ears, and the engine's
// down-mix of the same feeds; K-weighted loudness of each.
LevelMatch render(const std::vector<LoudspeakerIrs>& bed, const std::vector<std::vector<float>>& feeds,
                  double sampleRate)
{
    size_t longest = 0;
    size_t length = 0;
    for (size_t s = 0; s < feeds.size(); ++s)
    {
        if (feeds[s].empty())
            continue;
        length = std::max(length, feeds[s].size());
        longest = std::max({longest, bed[s].direct.left.size(),
                            bed[s].room.left.size() + static_cast<size_t>(std::max(0, bed[s].roomDelaySamples))});
    }
    const size_t n = nextPowerOfTwo(length + longest);
    std::vector<Complex> ears[2] = {std::vector<Complex>(n / 2 + 1), std::vector<Complex>(n / 2 + 1)};
    std::vector<PbrirSpeaker> speakers;
    for (size_t s = 0; s < feeds.size(); ++s)
    {
        speakers.push_back({bed[s].position.azimuth, bed[s].position.elevation});
        if (feeds[s].empty())
            continue;
        const auto input = forwardFft(std::vector<double>(feeds[s].begin(), feeds[s].end()), n);
        const auto delay = static_cast<size_t>(std::max(0, bed[s].roomDelaySamples));
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto& direct = ear == 0 ? bed[s].direct.left : bed[s].direct.right;
            const auto& room = ear == 0 ? bed[s].room.left : bed[s].room.right;
            std::vector<double> ir(std::max(direct.size(), room.size() + delay), 0.0);
            for (size_t i = 0; i < direct.size(); ++i)
                ir[i] += direct[i];
            for (size_t i = 0; i < room.size(); ++i)
                ir[i + delay] += room[i];
            const auto response = forwardFft(ir, n);
            for (size_t k = 0; k < response.size(); ++k)
                ears[ear][k] += input[k] * response[k];
        }
    }
    std::vector<float> binaural[2];
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto signal = inverseFft(ears[ear], n);
        binaural[ear].assign(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(length));
    }
    std::unique_ptr<px_down_mix_channels, decltype(&px_down_mix_channels_destroy)> downMix(
        px_down_mix_channels_create(length, speakers.data(), speakers.size()), px_down_mix_channels_destroy);
    if (!downMix)
        throw DataSetException("out of memory for the down-mix");
    const std::vector<float> silence(length, 0.0f);
    std::vector<std::vector<float>> padded(feeds.size());
    std::vector<const float*> inputs;
    for (size_t s = 0; s < feeds.size(); ++s)
    {
        if (feeds[s].empty())
        {
            inputs.push_back(silence.data());
            continue;
        }
        padded[s] = feeds[s];
        padded[s].resize(length, 0.0f);
        inputs.push_back(padded[s].data());
    }
    std::vector<float> stereo[2] = {std::vector<float>(length), std::vector<float>(length)};
    px_down_mix_channels_process(downMix.get(), inputs.data(), px_stereo{stereo[0].data(), stereo[1].data()}, length);

    LevelMatch match;
    match.binauralLufs = pexa::integratedLoudness({binaural[0], binaural[1]}, sampleRate);
    match.downMixLufs = pexa::integratedLoudness({stereo[0], stereo[1]}, sampleRate);
    return match;
}

}  // namespace

const char* programmeName(Programme programme)
{
    switch (programme)
    {
    case Programme::PinkNoise: return "pink noise";
    case Programme::Speech: return "speech";
    case Programme::Music: return "music";
    }
    return "";
}

std::vector<float> programmeSignal(Programme programme, double sampleRate, double seconds, uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto count = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> x;
    switch (programme)
    {
    case Programme::PinkNoise: x = pink(count, random); break;
    case Programme::Speech: x = speech(count, sampleRate, random); break;
    case Programme::Music: x = music(count, sampleRate, random); break;
    }
    // Over the audible band only: the data set's responses end near 20 kHz, the down-mix passes
    // everything up to half the rate, and K-weighting counts that ultrasonic part in full.
    const size_t n = nextPowerOfTwo(count);
    auto spectrum = forwardFft(x, n);
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const double f = static_cast<double>(k) * sampleRate / static_cast<double>(n);
        if (f < audibleFromHz || f > audibleToHz)
            spectrum[k] = 0.0;
    }
    x = inverseFft(spectrum, n);
    x.resize(count);
    normalise(x);
    return std::vector<float>(x.begin(), x.end());
}

std::vector<float> programmeFeed(Programme programme, size_t index, double sampleRate)
{
    const uint64_t seed = 0x1e7e1000u + static_cast<uint64_t>(programme) * 101u + index;
    return programmeSignal(programme, sampleRate, programmeSeconds, seed);
}

std::vector<SpeakerPosition> bedPositions()
{
    const auto setups = mirova::engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml));
    std::vector<SpeakerPosition> positions;
    for (const auto& setup : setups)
        if (setup.name == "7_1_4")
            for (const auto& speaker : setup.speakers)
                if (!speaker.isLfe)
                    positions.push_back({speaker.azimuth, speaker.elevation});
    if (positions.empty())
        throw DataSetException("the embedded speaker setups hold no 7.1.4 setup");
    return positions;
}

std::vector<LevelMatch> measureLevelMatch(const std::vector<LoudspeakerIrs>& bed, double sampleRate)
{
    std::vector<LevelMatch> matches;
    if (bed.empty())
        return matches;
    for (Programme programme : programmes)
    {
        for (bool wholeBed : {false, true})
        {
            std::vector<std::vector<float>> feeds(wholeBed ? bed.size() : 1);
            for (size_t s = 0; s < feeds.size(); ++s)
                feeds[s] = programmeFeed(programme, s, sampleRate);
            LevelMatch match = render(bed, feeds, sampleRate);
            match.programme = programme;
            match.bed = wholeBed;
            matches.push_back(match);
        }
    }
    return matches;
}

double centringGainDb(const std::vector<LevelMatch>& matches)
{
    if (matches.empty())
        return 0.0;
    double lo = matches.front().differenceLu();
    double hi = lo;
    for (const auto& m : matches)
    {
        lo = std::min(lo, m.differenceLu());
        hi = std::max(hi, m.differenceLu());
    }
    return -0.5 * (lo + hi);
}

std::vector<LoudspeakerIrs> bedFromFiles(const std::string& dir, int sampleRate)
{
    namespace fs = std::filesystem;
    const std::string hrirPath = (fs::path(dir) / "hrir.dat").string();
    const std::string pbrirPath = (fs::path(dir) / (std::to_string(sampleRate) + "_pbrir.dat")).string();
    std::unique_ptr<HrirHandle, decltype(&px_hrir_destroy)> hrir(px_hrir_create(hrirPath.c_str(), hrirSetName, sampleRate),
                                                                 px_hrir_destroy);
    if (!hrir || hrir->result != DatFileLoadResult::Ok || !hrir->set)
        throw DataSetException("cannot read the HRIR set of " + hrirPath + " at " + std::to_string(sampleRate) + " Hz");
    std::unique_ptr<AvailablePbrirBundle, decltype(&px_available_pbrir_bundle_destroy)> bundle(
        px_available_pbrir_bundle_create(pbrirPath.c_str(), sampleRate), px_available_pbrir_bundle_destroy);
    if (!bundle || bundle->result != DatFileLoadResult::Ok || !bundle->pbrir)
        throw DataSetException("cannot read " + pbrirPath);
    std::vector<LoudspeakerIrs> bed;
    for (const auto& p : bedPositions())
    {
        LoudspeakerIrs irs;
        irs.position = p;
        const HrirIr direct = px_hrir_get(hrir->set, static_cast<float>(p.azimuth), static_cast<float>(p.elevation));
        irs.direct.left.assign(direct.left, direct.left + direct.sampleCount);
        irs.direct.right.assign(direct.right, direct.right + direct.sampleCount);
        const PbrirSpeaker speaker{p.azimuth, p.elevation};
        const PbrirIr room = px_pbrir_create_from_position(bundle->pbrir, &speaker, PbrirPartType::Room, 0);
        const IntResult delay = px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &speaker, 0);
        if (room.result != DatFileLoadResult::Ok || room.channelCount < 2 || delay.result != DatFileLoadResult::Ok || delay.value < 0)
            throw DataSetException("no room part for " + std::to_string(p.azimuth) + "/" + std::to_string(p.elevation) +
                                   " in " + pbrirPath);
        irs.room.left.assign(room.channels[0], room.channels[0] + room.sampleCount);
        irs.room.right.assign(room.channels[1], room.channels[1] + room.sampleCount);
        irs.roomDelaySamples = delay.value;
        bed.push_back(std::move(irs));
    }
    return bed;
}

std::string describeLevelMatch(const std::vector<LevelMatch>& matches, bool bed)
{
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << std::showpos;
    bool first = true;
    for (const auto& m : matches)
        if (m.bed == bed)
        {
            out << (first ? "" : ", ") << programmeName(m.programme) << " " << m.differenceLu() << " LU";
            first = false;
        }
    return out.str();
}

std::string describeDirectToReverberant(const std::vector<LoudspeakerIrs>& bed)
{
    auto energy = [](const StereoIr& ir) {
        double sum = 0.0;
        for (const auto* ear : {&ir.left, &ir.right})
            for (float x : *ear)
                sum += static_cast<double>(x) * x;
        return sum;
    };
    auto ratio = [&](const LoudspeakerIrs& s) { return 10.0 * std::log10(energy(s.direct) / std::max(1e-30, energy(s.room))); };
    double mean = 0.0;
    for (const auto& s : bed)
        mean += ratio(s) / static_cast<double>(bed.size());
    char text[96];
    std::snprintf(text, sizeof text, "front-left %+.1f dB, 7.1.4 bed %+.1f dB", bed.empty() ? 0.0 : ratio(bed[0]), mean);
    return text;
}

}  // namespace quolt::veskadata
