// Writes a small valid starting corpus for veska-data's fuzz targets: <dir>/room (the built-in room
// description), <dir>/autoeq (an AutoEq text with every line form the reader knows) and
// <dir>/headphone-file (that text and short FIR WAV files).

#include "tools/veska-data/src/RoomModel.h"

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

const char* const autoEq = "# measured on a coupler\r\n"
                           "Preamp: -6.2 dB\r\n"
                           "Filter 1: ON PK Fc 105 Hz Gain 6.0 dB Q 0.70\n"
                           "Filter 2: ON LSC Fc 80 Hz Gain 4.5 dB Q 0.71\n"
                           "Filter 3: OFF PK Fc 3000 Hz Gain -3.0 dB Q 2.00\n"
                           "Filter 4: ON HS Fc 10000 Hz Gain -2.5 dB\n";

void writeFir(const std::filesystem::path& path, int rate, int format)
{
    std::vector<double> fir(96, 0.0);
    fir[0] = 0.5;
    fir[5] = -0.25;
    fir[40] = 0.1;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_double(file, fir.data(), static_cast<sf_count_t>(fir.size()));
    sf_close(file);
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz-corpus";
    for (const char* kind : {"room", "autoeq", "headphone-file"})
        std::filesystem::create_directories(root / kind);
    std::ofstream(root / "room" / "default.yaml", std::ios::binary) << quolt::veskadata::defaultRoomYaml();
    std::ofstream(root / "autoeq" / "phones.txt", std::ios::binary) << autoEq;
    std::ofstream(root / "headphone-file" / "phones.txt", std::ios::binary) << autoEq;
    writeFir(root / "headphone-file" / "fir-float.wav", 44100, SF_FORMAT_FLOAT);
    writeFir(root / "headphone-file" / "fir-16.wav", 48000, SF_FORMAT_PCM_16);
    return 0;
}
