#pragma once

// Input files for the renderer's tests and the reading of its results. The data set the tests
// render with is tests/support/DataSets.h (levels).

#include "tests/support/DataSets.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quolt::mirova::offline::test {

using Planar = std::vector<std::vector<float>>;

// Writes a 32-bit float WAV file, by default at the rate of the data set.
void writeWav(const std::string& path, const Planar& channels, int sampleRate = mirova::test::levels::rate);
// Reads any sound file into planar channels.
Planar readSound(const std::string& path);
// Deterministic white noise at -12 dBFS peak.
Planar noise(int channels, size_t frames, unsigned seed = 1);

}  // namespace quolt::mirova::offline::test
