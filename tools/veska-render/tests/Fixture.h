#pragma once

// A small data set for the renderer's tests, written with the project's data-file writers
// into a temporary directory, plus helpers to write input files and read results.
//
// HRIR (set "Quolt", 30-degree grid, 44100 and 48000 Hz): an impulse at sample 0 on each ear
//   whose gain depends on the azimuth (louder on the side the sound comes from).
// PBRIR (48000 Hz only, 30-degree orientations): the loudspeakers of Stereo and 5.1 and an
//   LFE set; the room part decays over about 1000 samples, 100 samples after the direct part.
// HPC (44100 and 48000 Hz): "Veltran Test B" and "Other Phones" are unit impulses,
//   "Kaldervine Test" halves the level.

#include "vellserial/path/Path.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quolt::mirova::offline::test {

inline constexpr int fixtureRate = 48000;
inline constexpr int roomDelaySamples = 100;
inline constexpr int roomLength = 1024;

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Names of the entries, sorted; lets tests prove that nothing was left behind.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

class FixtureDataSet {
public:
    FixtureDataSet();
    const std::string& directory() const { return directory_; }
    const core::Path& path() const { return path_; }

private:
    TempDirectory temp_;
    std::string directory_;
    core::Path path_;
};

using Planar = std::vector<std::vector<float>>;

// Writes a 32-bit float WAV file.
void writeWav(const std::string& path, const Planar& channels, int sampleRate = fixtureRate);
// Reads any sound file into planar channels.
Planar readSound(const std::string& path);
// Deterministic white noise at -12 dBFS peak.
Planar noise(int channels, size_t frames, unsigned seed = 1);

}  // namespace quolt::mirova::offline::test
