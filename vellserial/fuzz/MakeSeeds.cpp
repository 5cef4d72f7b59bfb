// Writes small valid data files as the starting corpus of the fuzz targets:
// <dir>/pbrir, <dir>/hrir, <dir>/hpc.

#include "vellserial/writer/DatWriter.h"

#include <filesystem>
#include <string>

namespace w = quolt::vellserial::writer;

namespace
{

// Builds a PCM of the given rate with channels channels of length samples, all zero except the
// first sample of each channel, which is set to value; length must be at least 1 because
// channel[0] is written.
w::PcmRecord ir(int rate, float value, size_t length, size_t channels = 2)
{
    w::PcmRecord pcm{rate, std::vector<std::vector<float>>(channels, std::vector<float>(length, 0.f))};
    for (auto& channel : pcm.channels)
        channel[0] = value;
    return pcm;
}

// Six sets with ids 1 to 6 in array order, each with orientations 0, 30, -30 and 180 and one PCM,
// ITD and delay per rate. Values derive from the id so they stay distinguishable, e.g. set 3 has
// direct sample 3, room sample -3, ITD 3 and delay 30.
w::PbrirFileRecord pbrir(bool withLfe, std::vector<int> rates)
{
    w::PbrirFileRecord file{{1, 0, 0}, {}, 30, 30};
    const int positions[][2] = {{30, 0}, {-30, 0}, {0, 0}, {110, 0}, {45, 45}, {0, -30}};
    int id = 1;
    for (const auto& p : positions)
    {
        // The fourth field is true only for the {0, -30} position (id 6) and only when withLfe, so
        // at most one set is flagged.
        w::PbrirSetRecord set{id, int16_t(p[0]), int16_t(p[1]), withLfe && p[1] == -30, {}, {}, {}, {}};
        for (const int o : {0, 30, -30, 180})
        {
            w::PbrirPartRecord direct{int16_t(o), {}}, room{int16_t(o), {}};
            w::OrientationValuesRecord itd{int16_t(o), {}}, delay{int16_t(o), {}};
            for (const int rate : rates)
            {
                direct.pcms.push_back(ir(rate, float(id), 4));
                room.pcms.push_back(ir(rate, float(-id), 6));
                itd.values.emplace_back(rate, id);
                delay.values.emplace_back(rate, 10 * id);
            }
            set.directParts.push_back(direct);
            set.roomParts.push_back(room);
            set.itds.push_back(itd);
            set.roomPartDelays.push_back(delay);
        }
        file.sets.push_back(set);
        ++id;
    }
    return file;
}

w::HrirFileRecord hrir(int resolution, std::vector<int> rates)
{
    w::HrirFileRecord file;
    w::HrirSetRecord set{1, "Quolt", resolution, {}};
    // One point per entry that hrirGridEntryCount gives for the resolution; point i carries sample
    // value i and ITD i at every rate.
    for (int i = 0; i < w::hrirGridEntryCount(resolution); ++i)
    {
        w::HrirPointRecord point;
        for (const int rate : rates)
        {
            point.pcms.push_back(ir(rate, float(i), 3));
            point.itds.emplace_back(rate, i);
        }
        set.hrirs.push_back(point);
    }
    file.sets.push_back(set);
    return file;
}

w::HpcFileRecord hpc()
{
    w::HpcFileRecord file;
    // Model 1 has a phaseFlag true variant at 48000 and a false one at 48000 and 44100; model 2
    // only a one-sample false variant at 48000; model 3 only a two-channel false variant at 44100.
    file.sets = {{1, "Veltran A", {{true, {ir(48000, 1.f, 5, 1)}}, {false, {ir(48000, 2.f, 5, 1), ir(44100, 3.f, 4, 1)}}}},
                 {2, "Flat (no correction)", {{false, {ir(48000, 1.f, 1, 1)}}}},
                 {3, "Kaldervine B", {{false, {ir(44100, 1.f, 3, 2)}}}}};
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    // The corpus root is the first argument, else fuzz-corpus in the working directory; each kind
    // gets a subdirectory of its own.
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz-corpus";
    for (const char* kind : {"pbrir", "hrir", "hpc"})
        std::filesystem::create_directories(root / kind);
    w::savePbrirFile(pbrir(true, {48000}), (root / "pbrir" / "lfe-48k.dat").string());
    w::savePbrirFile(pbrir(false, {48000, 44100}), (root / "pbrir" / "two-rates.dat").string());
    w::saveHrirFile(hrir(90, {48000}), (root / "hrir" / "grid90.dat").string());
    w::saveHrirFile(hrir(60, {44100, 48000}), (root / "hrir" / "grid60-two-rates.dat").string());
    w::saveHpcFile(hpc(), (root / "hpc" / "catalogue.dat").string());
    // An empty HpcFileRecord gives a file with no sets, seeding the zero-model path.
    w::saveHpcFile({}, (root / "hpc" / "empty.dat").string());
    return 0;
}
