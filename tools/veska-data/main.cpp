// veska-data: builds and inspects VESKA's impulse-response data set.

#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/Headphone.h"
#include "tools/veska-data/src/Info.h"
#include "tools/veska-data/src/MeasuredRoom.h"
#include "tools/veska-data/src/RoomModel.h"
#include "tools/veska-data/src/Sofa.h"
#include "vellserial/path/Path.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace quolt::veskadata;

const char* usage =
    "Usage:\n"
    "  veska-data build [--out DIR] [--hrtf FILE.sofa] [--rates 44100,48000,88200,96000]\n"
    "                   [--hrir-resolution 5] [--room-resolution 15] [--room ROOM.yaml]\n"
    "                   [--headphone NAME=FILE ...] [--force] [--threads N]\n"
    "                   [--brir ROOM.sofa ...] [--brir-map AZ/EL=EMITTER ...] [--static]\n"
    "  veska-data info [DIR]\n"
    "  veska-data room-template    (prints the built-in room description)\n"
    "\n"
    "DIR defaults to the data directory: $VESKA_DATA_DIR, else $XDG_DATA_HOME/Veltran/VESKA\n"
    "(~/.local/share/Veltran/VESKA). --headphone adds a correction from a FIR WAV file or an\n"
    "AutoEq parametric EQ text; it may be given several times. --brir takes the room parts from\n"
    "measured binaural room responses (SOFA) instead of the room model; --brir-map gives a\n"
    "loudspeaker (or LFE) an emitter by number; --static uses one head orientation for every yaw.\n";

int positiveInt(const std::string& option, const std::string& value)
{
    try
    {
        size_t used = 0;
        const int v = std::stoi(value, &used);
        if (used == value.size() && v > 0)
            return v;
    }
    catch (const std::exception&)
    {
    }
    throw DataSetException(option + " expects a positive whole number, got \"" + value + "\"");
}

// One line per stage on a terminal, redrawn in place; plain stage lines otherwise.
ProgressFn makeProgress()
{
    const bool terminal = isatty(STDERR_FILENO) != 0;
    auto mutex = std::make_shared<std::mutex>();
    auto lastStage = std::make_shared<std::string>();
    return [terminal, mutex, lastStage](const std::string& stage, size_t done, size_t total) {
        std::lock_guard lock(*mutex);
        if (terminal)
        {
            const int percent = total ? static_cast<int>(100 * done / total) : 100;
            std::fprintf(stderr, "\r%-16s %3d%% (%zu/%zu)", stage.c_str(), percent, done, total);
            if (done == total)
                std::fputc('\n', stderr);
            std::fflush(stderr);
        }
        else if (stage != *lastStage)
        {
            std::fprintf(stderr, "%s ...\n", stage.c_str());
        }
        *lastStage = stage;
    };
}

int build(const std::vector<std::string>& args)
{
    BuildOptions options;
    options.outDir = quolt::mirova::core::Path::defaultDataDirectory();
    options.sofaPath = defaultSofaPath;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw DataSetException(a + " needs a value");
            return args[++i];
        };
        if (a == "--out")
            options.outDir = value();
        else if (a == "--hrtf")
            options.sofaPath = value();
        else if (a == "--rates")
            options.rates = parseRates(value());
        else if (a == "--hrir-resolution")
            options.hrirResolution = positiveInt(a, value());
        else if (a == "--room-resolution")
            options.roomResolution = positiveInt(a, value());
        else if (a == "--room")
            options.roomPath = value();
        else if (a == "--headphone")
        {
            auto [name, file] = parseHeadphoneArgument(value());
            options.headphones.emplace_back(name, file);
        }
        else if (a == "--brir")
            options.brirFiles.push_back(value());
        else if (a == "--brir-map")
            options.brirMap.push_back(parseBrirMapArgument(value()));
        else if (a == "--static")
            options.staticRoom = true;
        else if (a == "--force")
            options.force = true;
        else if (a == "--threads")
            options.threads = static_cast<unsigned>(positiveInt(a, value()));
        else
            throw DataSetException("unknown option \"" + a + "\"\n" + usage);
    }
    std::cerr << "Building the data set in " << options.outDir << " from " << options.sofaPath << "\n";
    const BuildReport report = buildDataSet(options, makeProgress());
    for (const auto& file : report.files)
        std::cout << file.path << "  " << file.bytes << " bytes\n";
    std::cout << "Level: every response scaled by " << report.levelDb
              << " dB; binaural rendering against the stereo down-mix (K-weighted loudness):\n"
              << report.levelReport << report.roomReport;
    std::cout << "Built in " << report.seconds << " s\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usage;
        return args.empty() ? 2 : 0;
    }
    try
    {
        const std::string command = args[0];
        args.erase(args.begin());
        if (command == "build")
            return build(args);
        if (command == "info")
        {
            if (args.size() > 1)
                throw DataSetException("info takes at most one directory");
            const std::string dir = args.empty() ? quolt::mirova::core::Path::defaultDataDirectory() : args[0];
            const int problems = describeDataSet(dir, std::cout, std::cerr);
            return problems == 0 ? 0 : 1;
        }
        if (command == "room-template")
        {
            std::cout << defaultRoomYaml();
            return 0;
        }
        std::cerr << "unknown command \"" << command << "\"\n" << usage;
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "veska-data: " << e.what() << "\n";
        return 1;
    }
}
