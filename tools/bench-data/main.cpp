// Load time and peak memory of a PBRIR file of realistic size.
//
//   veska-bench-data [--file PATH] [--rate 48000] [--runs 3]
//
// Without --file it writes a file shaped like a full data set at one rate (17 positions,
// 24 orientations, 3456-sample direct and 17856-sample room parts per ear) into a temporary
// directory. Every measurement runs in a fresh process (this program re-executed) so that its
// peak resident memory is its own. Reported against the same run's plain read of the file:
//   read      one fread of the whole file (the floor any loader pays)
//   view      px_available_pbrir_bundle_create: read, verify, index, view samples in place
//   unpack    read and unpack into the generated object tree (what a copying loader costs)
// With --hrir PATH it also times px_hrir_create (read, verify, copy the set "Quolt" at the rate)
// against a plain read of that file.

#include "vellserial/px_hrir.h"
#include "vellserial/DataSetLayout.h"
#include "vellserial/px_pbrir.h"
#include "vellserial/schemas/pbrir_generated.h"
#include "vellserial/writer/DatWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace w = quolt::vellserial::writer;

namespace
{

long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return {};
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

// Runs one mode in this process and prints "<ms> <peak kB> <baseline kB>".
int measure(const std::string& mode, const std::string& path, int rate)
{
    const long baseline = peakRssKb();
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == "read")
        ok = !readAll(path).empty();
    else if (mode == "view")
    {
        auto* bundle = px_available_pbrir_bundle_create(path.c_str(), rate);
        ok = bundle->result == DatFileLoadResult::Ok;
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.3f %ld %ld\n", elapsed, peakRssKb(), baseline);
        px_available_pbrir_bundle_destroy(bundle);
        return ok ? 0 : 1;
    }
    else if (mode == "hrir")
    {
        auto* handle = px_hrir_create(path.c_str(), quolt::vellserial::hrirSetName, rate);
        ok = handle->result == DatFileLoadResult::Ok;
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.3f %ld %ld\n", elapsed, peakRssKb(), baseline);
        px_hrir_destroy(handle);
        return ok ? 0 : 1;
    }
    else if (mode == "unpack")
    {
        const auto bytes = readAll(path);
        const auto file = serial::UnPackPBRIRFile(bytes.data());
        ok = file != nullptr && !file->sets.empty();
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %ld %ld\n", elapsed, peakRssKb(), baseline);
    return ok ? 0 : 1;
}

w::PbrirFileRecord realisticFile(int rate)
{
    const int positions[][2] = {{30, 0},  {-30, 0},  {0, 0},   {90, 0},    {-90, 0},  {110, 0},
                                {-110, 0}, {135, 0},  {-135, 0}, {45, 45},   {-45, 45}, {90, 45},
                                {-90, 45}, {135, 45}, {-135, 45}, {0, 90},   {180, 0}};
    w::PbrirFileRecord file{{1, 0, 0}, {}, 15, 15};
    int id = 1;
    auto fill = [](size_t length, int seed) {
        std::vector<float> samples(length);
        for (size_t i = 0; i < length; ++i)
            samples[i] = float((i * 2654435761u + unsigned(seed)) % 1000) / 1000.f - 0.5f;
        return samples;
    };
    for (const auto& p : positions)
    {
        w::PbrirSetRecord set{id, int16_t(p[0]), int16_t(p[1]), false, {}, {}, {}, {}};
        for (int k = 0; k < 24; ++k)
        {
            const auto o = int16_t(k <= 12 ? k * 15 : (k - 24) * 15);
            set.directParts.push_back({o, {{rate, {fill(3456, id + k), fill(3456, id - k)}}}});
            set.roomParts.push_back({o, {{rate, {fill(17856, id * k), fill(17856, id + 7 * k)}}}});
            set.itds.push_back({o, {{rate, k - 12}}});
            set.roomPartDelays.push_back({o, {{rate, 200 + k}}});
        }
        file.sets.push_back(std::move(set));
        ++id;
    }
    return file;
}

struct Figures
{
    double ms = 0;
    long peakKb = 0;
    long baselineKb = 0;
};

Figures runChild(const std::string& self, const std::string& mode, const std::string& path, int rate)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        const std::string rateText = std::to_string(rate);
        execl(self.c_str(), self.c_str(), "--measure", mode.c_str(), path.c_str(), rateText.c_str(), nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[256] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer) - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Figures figures;
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || std::sscanf(buffer, "%lf %ld %ld", &figures.ms, &figures.peakKb, &figures.baselineKb) != 3)
    {
        std::fprintf(stderr, "measurement '%s' failed\n", mode.c_str());
        std::exit(1);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], argv[3], std::atoi(argv[4]));

    std::string path;
    std::string hrirPath;
    int rate = 48000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        if (flag == "--file")
            path = argv[i + 1];
        else if (flag == "--hrir")
            hrirPath = argv[i + 1];
        else if (flag == "--rate")
            rate = std::atoi(argv[i + 1]);
        else if (flag == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }

    std::filesystem::path temporary;
    if (path.empty())
    {
        temporary = std::filesystem::temp_directory_path() / ("veska-bench-data-" + std::to_string(getpid()));
        std::filesystem::create_directories(temporary);
        path = (temporary / (std::to_string(rate) + "_pbrir.dat")).string();
        const auto start = std::chrono::steady_clock::now();
        w::savePbrirFile(realisticFile(rate), path);
        std::printf("wrote %s in %.0f ms\n", path.c_str(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double sizeMb = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    std::printf("file: %.1f MiB, best of %d runs, each in a fresh process\n\n", sizeMb, runs);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    Figures best[3];
    const char* modes[] = {"read", "view", "unpack"};
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < runs; ++r)
        {
            const auto f = runChild(self, modes[m], path, rate);
            if (r == 0 || f.ms < best[m].ms)
                best[m] = f;
        }

    std::printf("%-8s %10s %8s %14s %14s\n", "mode", "time ms", "x read", "peak MiB", "added MiB");
    for (int m = 0; m < 3; ++m)
        std::printf("%-8s %10.1f %8.2f %14.1f %14.1f\n", modes[m], best[m].ms, best[m].ms / best[0].ms,
                    double(best[m].peakKb) / 1024.0, double(best[m].peakKb - best[m].baselineKb) / 1024.0);

    if (!hrirPath.empty())
    {
        Figures hrirBest[2];
        const char* hrirModes[] = {"read", "hrir"};
        for (int m = 0; m < 2; ++m)
            for (int r = 0; r < runs; ++r)
            {
                const auto f = runChild(self, hrirModes[m], hrirPath, rate);
                if (r == 0 || f.ms < hrirBest[m].ms)
                    hrirBest[m] = f;
            }
        std::printf("\nHRIR file %s: %.1f MiB\n", hrirPath.c_str(),
                    double(std::filesystem::file_size(hrirPath)) / (1024.0 * 1024.0));
        for (int m = 0; m < 2; ++m)
            std::printf("%-8s %10.1f %8.2f %14.1f %14.1f\n", hrirModes[m], hrirBest[m].ms, hrirBest[m].ms / hrirBest[0].ms,
                        double(hrirBest[m].peakKb) / 1024.0, double(hrirBest[m].peakKb - hrirBest[m].baselineKb) / 1024.0);
    }

    if (!temporary.empty())
        std::filesystem::remove_all(temporary);
    return 0;
}
