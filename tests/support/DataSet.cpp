/*
 * Builds the record trees that the vellserial writers save from a DataSetContents, asking its
 * callbacks for the samples of each HRIR grid point, each PBRIR loudspeaker and orientation, and
 * each headphone model. It saves each file under the name core::Path gives it. The constructor
 * makes the temporary directory and then writes the HRIR file, the HPC file and one PBRIR file for
 * each rate in pbrirRates. impulse and whiteNoise make the sample vectors that the callbacks
 * return.
 */
#include "tests/support/DataSet.h"
#include "vellserial/DataSetLayout.h"

#include "vellserial/writer/DatWriter.h"

#include <cstdint>
#include <random>

namespace quolt::mirova::test {

namespace w = quolt::vellserial::writer;

namespace {

int16_t orientationOf(int k, int resolution)
{
    // This folds k steps into -179..180. With a resolution of 30, k=6 gives 180, and k=7 gives
    // 210-360 = -150.
    const int degrees = k * resolution;
    return static_cast<int16_t>(degrees <= 180 ? degrees : degrees - 360);
}

w::PcmRecord pcm(int rate, const Ears& ears)
{
    return {rate, {ears.left, ears.right}};
}

w::PbrirSetRecord pbrirSet(const Loudspeaker& loudspeaker, int rate, const DataSetContents& contents)
{
    w::PbrirSetRecord set;
    set.id = loudspeaker.id;
    set.azimuth = static_cast<int16_t>(loudspeaker.azimuth);
    set.elevation = static_cast<int16_t>(loudspeaker.elevation);
    set.isLfe = loudspeaker.isLfe;
    // There is one orientation per step around the circle, so a resolution of 30 gives 12. Each
    // orientation holds one direct part, one room part, an ITD of 0 and a room delay, each at this
    // file's single rate.
    for (int k = 0; k < 360 / contents.orientationResolution; ++k) {
        const int16_t orientation = orientationOf(k, contents.orientationResolution);
        set.directParts.push_back({orientation, {pcm(rate, contents.direct(loudspeaker, k))}});
        set.roomParts.push_back({orientation, {pcm(rate, contents.room(loudspeaker, k))}});
        set.itds.push_back({orientation, {{rate, 0}}});
        set.roomPartDelays.push_back({orientation, {{rate, contents.roomDelaySamples(k)}}});
    }
    return set;
}

}  // namespace

// path_ is built from directory_, which works because directory_ is declared first and so is
// constructed first.
DataSet::DataSet(const DataSetContents& contents) : directory_("veska-data-set"), path_(directory_.path().string())
{
    writeHrirFile(path_, contents);
    writeHpcFile(path_, contents.headphones, contents.rates);
    for (int rate : contents.pbrirRates)
        writePbrirFile(path_, rate, contents);
}

void writeHrirFile(const core::Path& path, const DataSetContents& contents)
{
    w::HrirSetRecord set;
    set.id = 1;
    set.name = vellserial::hrirSetName;
    set.resolution = contents.hrirResolution;
    // The writer's own grid helpers give the count and the directions, so a point's index i
    // matches the index the hrir callback receives.
    for (int i = 0; i < w::hrirGridEntryCount(contents.hrirResolution); ++i) {
        const auto [azimuth, elevation] = w::hrirGridDirection(contents.hrirResolution, i);
        w::HrirPointRecord point;
        // Each point holds one PCM and one ITD per rate, in the order of rates.
        for (int rate : contents.rates) {
            point.pcms.push_back(pcm(rate, contents.hrir(i, azimuth, elevation)));
            point.itds.push_back({rate, 0});
        }
        set.hrirs.push_back(std::move(point));
    }
    w::HrirFileRecord file;
    file.sets.push_back(std::move(set));
    w::saveHrirFile(file, path.getHrirDatFilePath());
}

void writePbrirFile(const core::Path& path, int rate, const DataSetContents& contents)
{
    w::PbrirFileRecord file;
    file.directOrientationResolution = static_cast<int16_t>(contents.orientationResolution);
    file.roomOrientationResolution = static_cast<int16_t>(contents.orientationResolution);
    for (const auto& loudspeaker : contents.loudspeakers)
        file.sets.push_back(pbrirSet(loudspeaker, rate, contents));
    w::savePbrirFile(file, path.getPbrirDatFilePath(rate));
}

void writeHpcFile(const core::Path& path, const std::vector<HeadphoneModel>& models, const std::vector<int>& rates)
{
    w::HpcFileRecord file;
    int id = 1;
    for (const auto& model : models) {
        w::HpcSetRecord set;
        // Ids run from 1 in the order of models.
        set.id = id++;
        set.name = model.name;
        // The same filter is stored twice, once per phase flag, and each variant holds one PCM per
        // rate.
        for (bool phase : {true, false}) {
            w::HpcVariantRecord variant;
            variant.phaseFlag = phase;
            for (int rate : rates)
                variant.pcms.push_back({rate, {model.filter}});
            set.variants.push_back(std::move(variant));
        }
        file.sets.push_back(std::move(set));
    }
    w::saveHpcFile(file, path.getHpcDatFilePath());
}

std::vector<float> impulse(std::size_t length, std::size_t at, float gain)
{
    std::vector<float> samples(length, 0.0f);
    // at() throws std::out_of_range when at is not below length.
    samples.at(at) = gain;
    return samples;
}

std::vector<float> whiteNoise(unsigned seed, std::size_t length, float peak)
{
    // mt19937 gives a fixed sequence for a seed. The mapping that uniform_real_distribution
    // applies is left to the standard library, so samples match only within one implementation.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-peak, peak);
    std::vector<float> samples(length);
    for (auto& x : samples)
        x = value(random);
    return samples;
}

}  // namespace quolt::mirova::test
