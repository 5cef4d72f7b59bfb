// Writes a small valid starting corpus for veska-render's fuzz targets: <dir>/render-input holds
// short sound files written by the renderer's own writer, <dir>/head-track CSV texts (after the
// target's format byte) in the forms the reader documents.

#include "tools/veska-render/AudioFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quolt::mirova::offline;

namespace {

void writeSound(const std::filesystem::path& path, int channels, SampleFormat format)
{
    std::vector<std::vector<float>> planar(static_cast<size_t>(channels), std::vector<float>(64));
    std::vector<const float*> pointers;
    for (size_t c = 0; c < planar.size(); ++c) {
        for (size_t i = 0; i < planar[c].size(); ++i)
            planar[c][i] = 0.5f * std::sin(0.1f * static_cast<float>((c + 1) * i));
        pointers.push_back(planar[c].data());
    }
    AudioFileWriter writer(path.string(), path.string(), 48000, channels, format);
    writer.write(pointers.data(), 64);
    writer.close();
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz-corpus";
    const auto sounds = root / "render-input";
    const auto tracks = root / "head-track";
    std::filesystem::create_directories(sounds);
    std::filesystem::create_directories(tracks);
    writeSound(sounds / "stereo-float.wav", 2, SampleFormat::Float32);
    writeSound(sounds / "surround-24.wav", 6, SampleFormat::Pcm24);
    writeSound(sounds / "stereo.aiff", 2, SampleFormat::Pcm24);
    writeSound(sounds / "stereo.flac", 2, SampleFormat::Pcm24);

    // The first byte: format 0 is VESKA's angles in degrees, 3 in radians.
    std::ofstream(tracks / "degrees", std::ios::binary) << '\0' << "time_s,yaw,pitch,roll\n# turn\n0,0,0,0\n1.5,90,-10,20\r\n2,-170,0,5\n";
    std::ofstream(tracks / "radians", std::ios::binary) << '\3' << "0,0.5,0,0\n1,-0.5,0.25,0\n";
    std::ofstream(tracks / "quaternions", std::ios::binary) << '\1' << "time_s,w,x,y,z\n0,1,0,0,0\n0.5,0.7071,0,0.7071,0\n";
    return 0;
}
