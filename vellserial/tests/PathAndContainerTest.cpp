/*
 * Tests how Path builds data-file locations, from a given directory or from environment variables,
 * and how the vellserial helpers read container bytes, check the four-byte identifier, choose a
 * PCM by sample rate and report fixed exception texts. ScopedEnv sets or clears one environment
 * variable for a scope and puts back the earlier state when destroyed, so each environment case
 * starts from the same state. MemoryFactory gives readers an in-memory stream of fixed bytes, so a
 * reader such as HpcDat can be checked without any file on disk.
 */
#include "Fixtures.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/DatHelpers.h"
#include "vellserial/Factory.h"
#include "vellserial/HpcDat.h"
#include "vellserial/Pbrir.h"
#include "vellserial/path/Path.h"
#include "vellserial/schemas/hpc_generated.h"

#include <cstring>

using namespace fixtures;
using quolt::mirova::core::Path;
namespace vs = quolt::vellserial;

namespace
{

class ScopedEnv
{
public:
    // The current value is saved before it is changed. A null value removes the variable instead
    // of setting it to empty, and the Path cases treat those two states differently.
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        // The text is copied into previous at once, because the string std::getenv returns may be
        // overwritten by the setenv or unsetenv that follows.
        if (const char* old = std::getenv(name))
            previous = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was absent at construction is removed again, so a value set by a test does
    // not carry into the next case.
    ~ScopedEnv()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the caller's string must outlive the guard. Every use here
    // passes a string literal.
    const char* name;
    // An empty optional means the variable did not exist, which differs from a variable that
    // existed with an empty value.
    std::optional<std::string> previous;
};

// Serves fixed bytes whatever path is asked for.
class MemoryFactory : public vs::Factory
{
public:
    explicit MemoryFactory(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    // Each call makes a new MemoryStream from the stored bytes, whatever path the reader asks for.
    std::unique_ptr<vs::Ifstream> createFStream() const override { return std::make_unique<vs::MemoryStream>(bytes); }
    // The copy constructor copies the byte vector as well, so a clone serves the same bytes on its
    // own.
    std::unique_ptr<vs::IFactory> clone() const override { return std::make_unique<MemoryFactory>(*this); }

private:
    std::vector<uint8_t> bytes;
};

}  // namespace

// Each name is appended to the directory with one slash. The last check shows that a trailing
// slash on the directory is not doubled.
TEST(DataPath, FileNamesJoinTheDirectory)
{
    const Path path("/data/dir");
    EXPECT_EQ("/data/dir/96000_pbrir.dat", path.getPbrirDatFilePath(96000));
    // The rate goes into the PBRIR file name as an integer, so a floating rate must be cast first.
    EXPECT_EQ("/data/dir/44100_pbrir.dat", path.getPbrirDatFilePath(static_cast<int>(44100.0)));
    EXPECT_EQ("/data/dir/hrir.dat", path.getHrirDatFilePath());
    EXPECT_EQ("/data/dir/hpc.dat", path.getHpcDatFilePath());
    EXPECT_EQ("/data/dir/VESKA - Head Measurement.pdf", path.getHeadMeasurementDocPath());
    EXPECT_EQ("/data/dir/hpc.dat", Path("/data/dir/").getHpcDatFilePath());
}

// The cases show the lookup order: a non-empty data-directory override wins, then an absolute
// XDG_DATA_HOME with the vendor suffix, then HOME/.local/share with the same suffix.
TEST(DataPath, DirectoryComesFromTheEnvironment)
{
    struct Case
    {
        const char *dataDir, *xdg, *home, *expected;
    };
    // An empty string counts the same as an unset variable, and a relative XDG path is ignored.
    // The second, fourth and fifth rows show this.
    const Case cases[] = {
        {"/custom", "/xdg", "/home/u", "/custom"},
        {"", "/xdg", "/home/u", "/xdg/Veltran/VESKA"},
        {nullptr, "/xdg", "/home/u", "/xdg/Veltran/VESKA"},
        {nullptr, "", "/home/u", "/home/u/.local/share/Veltran/VESKA"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/Veltran/VESKA"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/Veltran/VESKA"},
    };
    for (const auto& c : cases)
    {
        // The guards are destroyed in reverse order at the end of each iteration, so every case
        // starts from the environment the test began with.
        const ScopedEnv dataDir("VESKA_DATA_DIR", c.dataDir);
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(c.expected, Path().getDirectory()) << (c.dataDir ? c.dataDir : "-") << " " << (c.xdg ? c.xdg : "-");
        // The same directory must reach hrir.dat through the engine's IPath interface as well.
        const quolt::mirova::engine::IPath& engineView = Path();
        EXPECT_EQ(std::string(c.expected) + "/hrir.dat", engineView.getHrirDatFilePath());
    }
    // With all three variables unset, only the ending is checked, because these guards do not fix
    // the prefix.
    const ScopedEnv dataDir("VESKA_DATA_DIR", nullptr);
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", nullptr);
    EXPECT_TRUE(Path().getDirectory().ends_with("/.local/share/Veltran/VESKA"));
}

TEST(DatContainer, ReadingFollowsTheStreamStates)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // With a MemoryStream supplied, the whole content comes back unchanged, and the path string
    // plays no part in it.
    EXPECT_EQ(bytes, vs::helpers::readFlatbufferFile("any", std::make_unique<vs::MemoryStream>(bytes)));
    EXPECT_THROW(vs::helpers::readFlatbufferFile("/nonexistent/file.dat", std::make_unique<vs::fstream>()),
                 vs::FlatbufferDatFileNotFoundException);
    // "/" exists but cannot be read as a file, so it gives the readable exception instead of
    // not-found.
    EXPECT_THROW(vs::helpers::readFlatbufferFile("/", std::make_unique<vs::fstream>()),
                 vs::FlatbufferDatFileReadableException);
    // The identifier occupies bytes 4 to 7, after the root offset. Seven bytes cannot hold all
    // four letters, so this buffer is rejected.
    EXPECT_THROW(vs::helpers::checkIdentifier({0, 0, 0, 0, 'B', 'R', 'I'}, "BRIR"), vs::FlatbufferDatFileReadableException);
    EXPECT_NO_THROW(vs::helpers::checkIdentifier({0, 0, 0, 0, 'B', 'R', 'I', 'R'}, "BRIR"));
}

TEST(DatContainer, ReadersTakeTheirBytesFromTheFactoryStream)
{
    w::HpcFileRecord record;
    record.sets = {{1, "Injected", {}}};
    // The filter name can only come from the injected bytes, because "nowhere" is never opened;
    // HpcDat reads through the factory's stream.
    const vs::HpcDat dat("nowhere", MemoryFactory(w::buildHpcFile(record)));
    EXPECT_EQ(std::vector<std::string>{"Injected"}, dat.getAvailableHpcFilterNames());
}

TEST(DatContainer, PcmLookupCopyAndView)
{
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<float> first(512, 0.5f), second(512, -0.25f), other(4, 9.f);
    const auto pcmA = serial::CreatePCM(fbb, 48000, fbb.CreateVector(std::vector{
        serial::CreatePCMChannel(fbb, fbb.CreateVector(first)), serial::CreatePCMChannel(fbb, fbb.CreateVector(second))}));
    const auto pcmB = serial::CreatePCM(fbb, 48000, fbb.CreateVector(std::vector{
        serial::CreatePCMChannel(fbb, fbb.CreateVector(other))}));
    // Both PCMs are at 48000. The copy below has pcmA's two channels of 512 samples, so the first
    // PCM with a matching rate is chosen.
    fbb.Finish(fbb.CreateVector(std::vector{pcmA, pcmB}));
    const auto* list = flatbuffers::GetRoot<vs::PcmList>(fbb.GetBufferPointer());

    const auto copy = vs::helpers::fillAudioBufferWithPCM(list, 48000);
    EXPECT_EQ(2u, copy->channelCount());
    EXPECT_EQ(512u, copy->length());
    EXPECT_EQ(0, copy->sampleCountPerChannel().sampleRate());
    EXPECT_EQ(-0.25f, (*copy)[1][511]);
    // No PCM is at 44100, so the call throws instead of returning an empty buffer.
    EXPECT_THROW(vs::helpers::fillAudioBufferWithPCM(list, 44100), vs::FlatbufferDatSampleRateNotFoundException);

    const auto view = vs::helpers::createAudioBufferData(*list->Get(0));
    EXPECT_EQ(2u, view->buffer->channelCount());
    EXPECT_EQ(512u, view->buffer->length());
    // The view points at the flatbuffer's own samples without copying them, so it is only valid
    // while fbb's buffer lives.
    EXPECT_EQ(list->Get(0)->channels()->Get(1)->samples()->data(), (*view->buffer)[1]);
}

TEST(DatContainer, ExceptionMessagesAreFixed)
{
    // Two different exception types share the same "not readable" text.
    const std::pair<std::string, std::string> cases[] = {
        {vs::FlatbufferDatFileNotFoundException().what(), "Flatbuffer .dat file not readable"},
        {vs::FlatbufferDatFileReadableException().what(), "Flatbuffer .dat file not readable"},
        {vs::FlatbufferDatSampleRateNotFoundException().what(), "sample rate doesn't exist in the loaded Flatbuffer .dat file"},
        {vs::FlatBufferDatFilePbrirPositionNotFoundException().what(), "Speaker position doesn't exist in the loaded Flatbuffer .dat file"},
        {vs::FlatBufferDatFilePbrirIdNotFoundException().what(), "Id doesn't exist in the loaded Flatbuffer .dat file"},
        {vs::FlatBufferDatFilePbrirListenerOrientationNotFoundException().what(), "Listener orientation doesn't exist in the loaded Flatbuffer .dat file"},
        {vs::FlatBufferDatFileHrirNotFoundException().what(), "HrirSet doesn't exist in the loaded Flatbuffer .dat file"},
        {vs::FlatBufferDatFileHpcNameNotFoundException().what(), "Headphone type doesn't exist in the loaded Flatbuffer .dat file"},
        {quolt::pexa::IrNotFoundException().what(), "IR not found"},
        {quolt::pexa::SampleRateFileNotFoundException().what(), "Data files not found for the given sample rate"},
        {quolt::pexa::FileNotFoundException().what(), "File was not found"},
        {quolt::pexa::NotReadableException().what(), "File was not readable"},
        {quolt::pexa::PbrirException().what(), "Some error happened while loading the PBRIR"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(expected, actual);
}
