#include "tools/veska-data/src/Info.h"

#include "tools/veska-data/src/Level.h"

#include "vellserial/schemas/hpc_generated.h"
#include "vellserial/schemas/hrir_generated.h"
#include "vellserial/schemas/pbrir_generated.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace quolt::veskadata
{
namespace fs = std::filesystem;

namespace
{

std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string version(const serial::Version* v)
{
    if (v == nullptr)
        return "none";
    return std::to_string(v->major()) + "." + std::to_string(v->minor()) + "." + std::to_string(v->patch());
}

std::string size(uintmax_t bytes)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << static_cast<double>(bytes) / (1024.0 * 1024.0) << " MiB";
    return s.str();
}

template <typename Vector>
std::string rateList(const Vector* pcms)
{
    std::ostringstream s;
    if (pcms == nullptr)
        return "none";
    bool first = true;
    for (const auto* pcm : *pcms)
    {
        const size_t length = pcm->channels() && pcm->channels()->size() > 0 && pcm->channels()->Get(0)->samples()
                                  ? pcm->channels()->Get(0)->samples()->size()
                                  : 0;
        s << (first ? "" : ", ") << pcm->sampleRate() << " Hz (" << length << " samples)";
        first = false;
    }
    return s.str();
}

bool describeHrir(const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err, const std::string& name)
{
    flatbuffers::Verifier verifier(bytes.data(), bytes.size(), 64, 100000000);
    if (bytes.size() < 8 || !serial::HRIRFileBufferHasIdentifier(bytes.data()) || !serial::VerifyHRIRFileBuffer(verifier))
    {
        err << name << ": damaged or not an HRIR file\n";
        return false;
    }
    const auto* file = serial::GetHRIRFile(bytes.data());
    out << "  version " << version(file->version()) << "\n";
    if (!file->sets() || file->sets()->size() == 0)
    {
        err << name << ": holds no HRIR set\n";
        return false;
    }
    bool ok = true;
    for (const auto* set : *file->sets())
    {
        const int s = set->resolution();
        const int n = s > 360 ? 1 : 360 / std::max(s, 1) + 1;
        const int rows = s >= 1 ? 180 / s + 1 : 0;
        const size_t points = set->hrirs() ? set->hrirs()->size() : 0;
        out << "  set " << set->id() << " \"" << (set->name() ? set->name()->str() : "") << "\": grid " << s
            << " deg, " << rows << " rows x " << n << " points = " << points << " directions\n";
        if (s < 1 || points < static_cast<size_t>(rows * n))
        {
            err << name << ": set grid incomplete (" << points << " of " << rows * n << " directions)\n";
            ok = false;
        }
        if (points > 0)
        {
            const auto* first = set->hrirs()->Get(0);
            out << "    rates: " << rateList(first->pcms()) << "\n";
        }
    }
    return ok;
}

bool describePbrir(const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err, const std::string& name)
{
    flatbuffers::Verifier verifier(bytes.data(), bytes.size(), 64, 100000000);
    if (bytes.size() < 8 || !serial::PBRIRFileBufferHasIdentifier(bytes.data()) || !serial::VerifyPBRIRFileBuffer(verifier))
    {
        err << name << ": damaged or not a PBRIR file\n";
        return false;
    }
    const auto* file = serial::GetPBRIRFile(bytes.data());
    out << "  version " << version(file->version()) << ", orientation steps: direct "
        << file->directOrientationResolution() << " deg, room " << file->roomOrientationResolution() << " deg\n";
    if (!file->sets() || file->sets()->size() == 0)
    {
        err << name << ": holds no loudspeaker set\n";
        return false;
    }
    std::ostringstream positions;
    size_t regular = 0;
    bool lfe = false;
    for (const auto* set : *file->sets())
    {
        if (set->isLfe())
        {
            lfe = true;
            continue;
        }
        const int az = set->position() ? set->position()->azimuth() : 0;
        const int el = set->position() ? set->position()->elevation() : 0;
        positions << (regular++ ? " " : "") << az << "/" << el;
    }
    out << "  loudspeakers (" << regular << "): " << positions.str() << (lfe ? ", plus LFE" : ", no LFE") << "\n";
    const auto* first = file->sets()->Get(0);
    std::ostringstream keys;
    size_t count = 0;
    if (first->roomParts())
        for (const auto* part : *first->roomParts())
            keys << (count++ ? " " : "") << part->listenerOrientation();
    if (first->roomParts() && first->roomParts()->size() > 0)
        out << "  room parts: " << rateList(first->roomParts()->Get(0)->pcms()) << "\n";
    out << "  orientations (" << count << "): " << keys.str() << "\n";
    return true;
}

bool describeHpc(const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err, const std::string& name)
{
    flatbuffers::Verifier verifier(bytes.data(), bytes.size(), 64, 100000000);
    if (bytes.size() < 8 || !serial::HPCFileBufferHasIdentifier(bytes.data()) || !serial::VerifyHPCFileBuffer(verifier))
    {
        err << name << ": damaged or not an HPC file\n";
        return false;
    }
    const auto* file = serial::GetHPCFile(bytes.data());
    out << "  version " << version(file->version()) << "\n";
    if (file->sets())
        for (const auto* set : *file->sets())
        {
            out << "  headphone " << set->id() << " \"" << (set->name() ? set->name()->str() : "") << "\"";
            if (set->variants())
                for (const auto* variant : *set->variants())
                    out << (variant->phaseFlag() ? ", linear phase: " : ", minimum phase: ") << rateList(variant->pcms());
            out << "\n";
        }
    return true;
}

}  // namespace

int describeDataSet(const std::string& dir, std::ostream& out, std::ostream& err)
{
    int problems = 0;
    if (!fs::is_directory(dir))
    {
        err << dir << ": no such data directory\n";
        return 3;
    }
    out << "Data set in " << dir << "\n";
    std::map<int, fs::path> pbrirFiles;
    static const std::regex pbrirName(R"(([0-9]+)_pbrir\.dat)");
    for (const auto& entry : fs::directory_iterator(dir))
    {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, pbrirName))
            pbrirFiles[std::stoi(m[1])] = entry.path();
    }
    auto describe = [&](const fs::path& path, auto fn) {
        const std::string name = path.filename().string();
        if (!fs::is_regular_file(path))
        {
            err << name << ": missing\n";
            ++problems;
            return;
        }
        out << name << " (" << size(fs::file_size(path)) << ")\n";
        if (!fn(readFile(path), out, err, name))
            ++problems;
    };
    describe(fs::path(dir) / "hrir.dat", describeHrir);
    if (pbrirFiles.empty())
    {
        err << "no <rate>_pbrir.dat file\n";
        ++problems;
    }
    for (const auto& [rate, path] : pbrirFiles)
        describe(path, describePbrir);
    describe(fs::path(dir) / "hpc.dat", describeHpc);
    if (std::ifstream source{fs::path(dir) / roomSourceFileName})
        out << source.rdbuf();
    else
        out << "Room parts from the room model\n";
    if (problems == 0)
    {
        // The level calibration, measured again from the files.
        const int rate = pbrirFiles.count(48000) ? 48000 : pbrirFiles.begin()->first;
        try
        {
            const auto bed = bedFromFiles(dir, rate);
            const auto matches = measureLevelMatch(bed, rate);
            out << "Direct-to-reverberant ratio, head straight (" << rate << " Hz): " << describeDirectToReverberant(bed) << "\n";
            out << "Level against the stereo down-mix (K-weighted loudness, binaural minus down-mix, " << rate
                << " Hz):\n  front-left loudspeaker: " << describeLevelMatch(matches, false)
                << "\n  7.1.4 bed: " << describeLevelMatch(matches, true) << "\n";
        }
        catch (const std::exception& e)
        {
            err << "level: " << e.what() << "\n";
            ++problems;
        }
    }
    return problems;
}

}  // namespace quolt::veskadata
