#pragma once

// A small data set for tests: the HRIR, PBRIR and HPC files written with the project's own
// writers (vellserial/writer) into a temporary directory, under the names the engine reads
// (core::Path). DataSetContents says what the impulse responses hold; its functions are given
// what identifies a record, so that a test can encode in the samples which grid point,
// loudspeaker or orientation was selected. DataSets.h holds the sets the tests share.

#include "tests/support/TemporaryDirectory.h"
#include "vellserial/path/Path.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quolt::mirova::test {

// The impulse responses of the two ears of one record.
struct Ears {
    std::vector<float> left;
    std::vector<float> right;
};

// A PBRIR set: a loudspeaker position or the LFE.
struct Loudspeaker {
    int id = 0;
    int azimuth = 0;    // degrees
    int elevation = 0;  // degrees
    bool isLfe = false;
};

struct HeadphoneModel {
    std::string name;
    std::vector<float> filter;
};

struct DataSetContents {
    // The HRIR and HPC files hold these rates; each of pbrirRates has a PBRIR file of its own.
    std::vector<int> rates;
    std::vector<int> pbrirRates;

    // HRIR: one set "Quolt" with a complete grid of this step, ITD 0.
    int hrirResolution = 30;
    std::function<Ears(int index, int azimuth, int elevation)> hrir;

    // PBRIR: direct and room parts at listener orientation k * orientationResolution for
    // k = 0, 1, ... (taken into -179..180: 0, 30, ..., 180, -150, ..., -30), ITD 0.
    int orientationResolution = 30;
    std::vector<Loudspeaker> loudspeakers;
    std::function<Ears(const Loudspeaker&, int k)> direct;
    std::function<Ears(const Loudspeaker&, int k)> room;
    std::function<int(int k)> roomDelaySamples;

    // HPC: each model with ids 1, 2, ... in this order, its filter in both phase variants.
    std::vector<HeadphoneModel> headphones;
};

// The whole data set in a temporary directory of its own, removed with the object.
class DataSet {
public:
    explicit DataSet(const DataSetContents& contents);

    const std::filesystem::path& directory() const { return directory_.path(); }
    const core::Path& path() const { return path_; }

private:
    TemporaryDirectory directory_;
    core::Path path_;
};

// Single files, for tests that fill a folder of their own.
void writeHrirFile(const core::Path& path, const DataSetContents& contents);
void writePbrirFile(const core::Path& path, int rate, const DataSetContents& contents);
void writeHpcFile(const core::Path& path, const std::vector<HeadphoneModel>& models, const std::vector<int>& rates);

// length samples, zero but for gain at sample at.
std::vector<float> impulse(std::size_t length, std::size_t at, float gain = 1.0f);
// Deterministic white noise, uniform in [-peak, peak].
std::vector<float> whiteNoise(unsigned seed, std::size_t length, float peak);

}  // namespace quolt::mirova::test
