#include "tests/processor/TestData.h"

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "vellserial/path/Path.h"
#include "vellserial/writer/DatWriter.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace quolt::mirova::test {

namespace w = quolt::vellserial::writer;

namespace {

constexpr int gridStep = 30;
constexpr int irLength = 48;

std::vector<float> noise(unsigned seed, int length, float gain)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-gain, gain);
    std::vector<float> v(static_cast<std::size_t>(length));
    for (auto& x : v) {
        x = value(random);
    }
    return v;
}

int orientationOf(int k)
{
    const int a = k * gridStep;
    return a <= 180 ? a : a - 360;
}

w::PbrirSetRecord pbrirSet(int id, int azimuth, int elevation, bool isLfe, const std::vector<int>& rates)
{
    w::PbrirSetRecord set;
    set.id = id;
    set.azimuth = static_cast<int16_t>(azimuth);
    set.elevation = static_cast<int16_t>(elevation);
    set.isLfe = isLfe;
    for (int k = 0; k < 360 / gridStep; ++k) {
        const auto o = static_cast<int16_t>(orientationOf(k));
        w::PbrirPartRecord part;
        part.listenerOrientation = o;
        w::OrientationValuesRecord itd{o, {}};
        w::OrientationValuesRecord delay{o, {}};
        for (int rate : rates) {
            const unsigned seed = static_cast<unsigned>(id * 1000 + k);
            part.pcms.push_back({rate, {noise(seed, irLength, 0.2f), noise(seed + 7, irLength, 0.2f)}});
            itd.values.push_back({rate, 0});
            delay.values.push_back({rate, 20 + k});
        }
        set.directParts.push_back(part);
        set.roomParts.push_back(part);
        set.itds.push_back(itd);
        set.roomPartDelays.push_back(delay);
    }
    return set;
}

std::filesystem::path freshDirectory()
{
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path()
               / ("veska-processor-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TestData::TestData(const std::vector<int>& rates) : dir(freshDirectory())
{
    const core::Path path(dir.string());

    w::HrirSetRecord hrirSet;
    hrirSet.id = 1;
    hrirSet.name = "Quolt";
    hrirSet.resolution = gridStep;
    for (int i = 0; i < w::hrirGridEntryCount(gridStep); ++i) {
        w::HrirPointRecord point;
        for (int rate : rates) {
            point.pcms.push_back({rate, {noise(static_cast<unsigned>(i), irLength, 0.5f),
                                         noise(static_cast<unsigned>(i + 500), irLength, 0.5f)}});
            point.itds.push_back({rate, 0});
        }
        hrirSet.hrirs.push_back(std::move(point));
    }
    w::HrirFileRecord hrir;
    hrir.sets.push_back(std::move(hrirSet));
    w::saveHrirFile(hrir, path.getHrirDatFilePath());

    writeHpcFile(dir, {modelA, modelB}, rates);

    std::set<std::tuple<int, int, bool>> positions;
    for (const auto& setup : engine::parseSpeakerSetups(std::string(resources::speaker_setups_yml))) {
        for (const auto& speaker : setup.speakers) {
            positions.insert({speaker.azimuth, speaker.elevation, speaker.isLfe});
        }
    }
    for (int rate : rates) {
        w::PbrirFileRecord pbrir;
        pbrir.directOrientationResolution = gridStep;
        pbrir.roomOrientationResolution = gridStep;
        int id = 1;
        for (const auto& [azimuth, elevation, isLfe] : positions) {
            pbrir.sets.push_back(pbrirSet(id++, azimuth, elevation, isLfe, {rate}));
        }
        w::savePbrirFile(pbrir, path.getPbrirDatFilePath(rate));
    }
}

void writeHpcFile(const std::filesystem::path& dir, const std::vector<std::string>& models,
                  const std::vector<int>& rates)
{
    w::HpcFileRecord hpc;
    int hpcId = 1;
    for (const auto& name : models) {
        w::HpcSetRecord set;
        set.id = hpcId++;
        set.name = name;
        for (bool phase : {true, false}) {
            w::HpcVariantRecord variant;
            variant.phaseFlag = phase;
            for (int rate : rates) {
                // Models differ in gain, so that renderings show which one was used.
                variant.pcms.push_back({rate, {{1.0f / static_cast<float>(set.id)}}});
            }
            set.variants.push_back(std::move(variant));
        }
        hpc.sets.push_back(std::move(set));
    }
    w::saveHpcFile(hpc, core::Path(dir.string()).getHpcDatFilePath());
}

TestData::~TestData()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TestData::pbrirFile(int rate) const { return core::Path(dir.string()).getPbrirDatFilePath(rate); }

std::unique_ptr<engine::IEngine> createReferenceEngine(const std::filesystem::path& dataDir, double sampleRate,
                                                       unsigned long blockSize,
                                                       const std::vector<engine::Speaker>& speakers,
                                                       const std::string& hpcModel, float masterGainDb, float yaw)
{
    const core::Path path(dataDir.string());
    auto engine = engine::createEngine(sampleRate, blockSize, path, speakers, hpcModel);
    for (unsigned long c = 0; c < 12; ++c) {
        engine->setChannelState(c, engine::ChannelState::Active);
    }
    engine->setHpcFilterOn(true);
    engine->setHpcLowshelfGain(0.0f);
    engine->setHpcHighshelfGain(0.0f);
    engine->setAmbience(0);
    engine->setItdScaleFactor(100);
    engine->setMasterGain(masterGainDb);
    engine->setHeadRotation(0.0f, 0.0f, 0.0f);
    engine->setLfe10DbGainEnabled(false);
    engine->setItuDownMixEnabled(false);
    if (yaw != 0.0f) {
        engine->setHeadRotation(yaw, 0.0f, 0.0f);
    }
    return engine;
}

int freeUdpPort()
{
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketFd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(socketFd);
    return port;
}

long countEntries(const std::filesystem::path& folder)
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

int setupIndexOf(const std::vector<engine::SpeakerSetup>& setups, const std::string& name)
{
    for (std::size_t i = 0; i < setups.size(); ++i) {
        if (setups[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace quolt::mirova::test
