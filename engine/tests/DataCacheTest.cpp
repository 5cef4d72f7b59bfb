#include "engine/Engine.h"
#include "engine/EngineExceptions.h"
#include "engine/IrPreparer.h"
#include "engine/render/DataCache.h"
#include "engine/render/Loaders.h"
#include "tests/support/DataSets.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quolt::mirova::engine {
namespace {

namespace fs = std::filesystem;
using test::DataSet;
namespace impulses = test::impulses;

// Reads and live copies since `from`.
struct CacheDelta {
    long reads;
    long live;
};

CacheDelta since(const px_data_cache_stats& from)
{
    const px_data_cache_stats now = px_data_cache_get_stats();
    return {static_cast<long>(now.reads - from.reads), static_cast<long>(now.liveCopies) - static_cast<long>(from.liveCopies)};
}

std::unique_ptr<Engine> build(const DataSet& data, unsigned long block = 512)
{
    return std::make_unique<Engine>(48000.0, block, data.path(), impulses::threeOneSetup(), impulses::kModel);
}

enum class Failure { None, FileNotFound, FileNotReadable };

// How a build over the data set fails; other exceptions pass through.
Failure buildFailure(const DataSet& data)
{
    try {
        build(data);
    } catch (const FlatbufferDatFileNotFoundException&) {
        return Failure::FileNotFound;
    } catch (const FlatbufferDatFileNotReadableException&) {
        return Failure::FileNotReadable;
    }
    return Failure::None;
}

using LoaderPtr = std::unique_ptr<px_pbrir_loader, decltype(&px_pbrir_loader_destroy)>;

LoaderPtr sharedLoader(const DataSet& data, int rate)
{
    return {px_pbrir_loader_create_shared(data.path().getPbrirDatFilePath(rate).c_str(),
                                          data.path().getHrirDatFilePath().c_str(), rate),
            px_pbrir_loader_destroy};
}

TEST(SharedData, LoadersOfTheSameFilesAndRateReadOneCopy)
{
    DataSet data(impulses::contents({44100, 48000}, {44100, 48000}));
    const auto a = sharedLoader(data, 48000);
    const auto b = sharedLoader(data, 48000);
    const auto other = sharedLoader(data, 44100);
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(a->bundle, b->bundle);
    EXPECT_EQ(a->hrirLoader->hrir, b->hrirLoader->hrir);
    EXPECT_NE(px_pbrir_loader_data_id(a.get()), 0u);
    EXPECT_EQ(px_pbrir_loader_data_id(a.get()), px_pbrir_loader_data_id(b.get()));
    EXPECT_NE(a->bundle, other->bundle);
    EXPECT_NE(a->hrirLoader->hrir, other->hrirLoader->hrir);
    EXPECT_NE(px_pbrir_loader_data_id(a.get()), px_pbrir_loader_data_id(other.get()));

    const LoaderPtr own(px_pbrir_loader_create(data.path().getPbrirDatFilePath(48000).c_str(),
                                               data.path().getHrirDatFilePath().c_str(), 48000),
                        px_pbrir_loader_destroy);
    ASSERT_TRUE(own);
    EXPECT_NE(own->bundle, a->bundle);
    EXPECT_EQ(px_pbrir_loader_data_id(own.get()), 0u);
}

// Rebuilds and other engines take the HRIR set, the PBRIR bundle and the HPC
// filter from the cache; the copies go when the last engine holding them does.
TEST(SharedData, EnginesShareTheCopiesUntilTheLastOneIsGone)
{
    DataSet data(impulses::contents({48000}, {48000}));
    const px_data_cache_stats start = px_data_cache_get_stats();
    auto first = build(data);
    EXPECT_EQ(since(start).reads, 3);
    EXPECT_EQ(since(start).live, 3);
    auto second = build(data, 128);  // another block size reads nothing either
    first.reset();
    auto third = build(data);
    EXPECT_EQ(since(start).reads, 3);
    EXPECT_EQ(since(start).live, 3);
    second.reset();
    third.reset();
    EXPECT_EQ(since(start).live, 0);
    build(data);
    EXPECT_EQ(since(start).reads, 6);
}

struct FileChange {
    const char* name;
    std::function<std::string(const core::Path&)> file;
    // Changes the file of `data` into another readable one; `larger` has the
    // same files written for more rates.
    std::function<void(const fs::path& file, const DataSet& larger)> change;
};

void PrintTo(const FileChange& c, std::ostream* os)
{
    *os << c.name;
}

void replaceWithLarger(const fs::path& file, const DataSet& larger)
{
    fs::copy_file(larger.directory() / file.filename(), file, fs::copy_options::overwrite_existing);
}

void touch(const fs::path& file, const DataSet&)
{
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
}

class SharedDataChange : public testing::TestWithParam<FileChange> {};

// A file whose size or modification time changed is read again by the next
// build, while the engine built before keeps its copy.
TEST_P(SharedDataChange, ChangedFileIsReadAgain)
{
    DataSet data(impulses::contents({48000}, {48000}));
    DataSet larger(impulses::contents({44100, 48000}, {48000}));
    auto before = build(data);
    const px_data_cache_stats start = px_data_cache_get_stats();
    GetParam().change(GetParam().file(data.path()), larger);
    auto after = build(data);
    EXPECT_EQ(since(start).reads, 1);
    EXPECT_EQ(since(start).live, 1);
    before.reset();
    EXPECT_EQ(since(start).live, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedDataChange,
    testing::Values(FileChange{"HrirLarger", [](const core::Path& p) { return p.getHrirDatFilePath(); }, replaceWithLarger},
                    FileChange{"HpcLarger", [](const core::Path& p) { return p.getHpcDatFilePath(); }, replaceWithLarger},
                    FileChange{"PbrirTouched", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, touch},
                    FileChange{"HrirTouched", [](const core::Path& p) { return p.getHrirDatFilePath(); }, touch}),
    [](const testing::TestParamInfo<FileChange>& info) { return std::string(info.param.name); });

enum class Harm { Remove, Overwrite, TruncateToHalf, MakeUnreadable };

struct Damage {
    const char* name;
    std::function<std::string(const core::Path&)> file;
    Harm harm;
    Failure failure;
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

class SharedDataDamage : public testing::TestWithParam<Damage> {};

// While an engine holds the good copy, a missing or damaged file raises what an uncached build
// raises, and the good file put back builds again. An unreadable file that is otherwise unchanged
// is still served from a held copy, so that case is read with none held. Permission bits bind this
// thread even when the tests run as root.
TEST_P(SharedDataDamage, MissingOrDamagedFileIsNotServedFromTheCache)
{
    DataSet data(impulses::contents({48000}, {48000}));
    DataSet pristine(impulses::contents({48000}, {48000}));
    auto held = build(data);
    const fs::path file = GetParam().file(data.path());
    switch (GetParam().harm) {
    case Harm::Remove:
        fs::remove(file);
        break;
    case Harm::Overwrite:
        test::writeBytes(file, "not a data file, only some bytes");
        break;
    case Harm::TruncateToHalf:
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
    case Harm::MakeUnreadable:
        fs::permissions(file, fs::perms::none);
        held.reset();
        break;
    }
    {
        const test::ScopedPermissionChecks permissionsBind;
        EXPECT_EQ(buildFailure(data), GetParam().failure);
    }
    fs::copy_file(pristine.directory() / file.filename(), file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const test::ScopedPermissionChecks permissionsBind;
    EXPECT_EQ(buildFailure(data), Failure::None);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedDataDamage,
    testing::Values(
        Damage{"HrirMissing", [](const core::Path& p) { return p.getHrirDatFilePath(); }, Harm::Remove, Failure::FileNotReadable},
        Damage{"HrirDamaged", [](const core::Path& p) { return p.getHrirDatFilePath(); }, Harm::Overwrite, Failure::FileNotReadable},
        Damage{"HrirTruncated", [](const core::Path& p) { return p.getHrirDatFilePath(); }, Harm::TruncateToHalf, Failure::FileNotReadable},
        Damage{"HrirUnreadable", [](const core::Path& p) { return p.getHrirDatFilePath(); }, Harm::MakeUnreadable, Failure::FileNotReadable},
        Damage{"PbrirMissing", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, Harm::Remove, Failure::FileNotFound},
        Damage{"PbrirDamaged", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, Harm::Overwrite, Failure::FileNotFound},
        Damage{"PbrirTruncated", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, Harm::TruncateToHalf, Failure::FileNotFound},
        Damage{"PbrirUnreadable", [](const core::Path& p) { return p.getPbrirDatFilePath(48000); }, Harm::MakeUnreadable, Failure::FileNotFound},
        Damage{"HpcMissing", [](const core::Path& p) { return p.getHpcDatFilePath(); }, Harm::Remove, Failure::FileNotFound},
        Damage{"HpcDamaged", [](const core::Path& p) { return p.getHpcDatFilePath(); }, Harm::Overwrite, Failure::FileNotReadable},
        Damage{"HpcTruncated", [](const core::Path& p) { return p.getHpcDatFilePath(); }, Harm::TruncateToHalf, Failure::FileNotReadable},
        Damage{"HpcUnreadable", [](const core::Path& p) { return p.getHpcDatFilePath(); }, Harm::MakeUnreadable, Failure::FileNotFound}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Engines built at the same time read each file once and share the rotation
// spectra. Meant for the ThreadSanitizer build as well.
TEST(SharedData, ConcurrentBuildsReadEachFileOnce)
{
    DataSet data(impulses::contents({48000}, {48000}));
    const px_data_cache_stats start = px_data_cache_get_stats();
    std::vector<std::unique_ptr<Engine>> engines(4);
    std::vector<std::thread> threads;
    for (auto& engine : engines)
        threads.emplace_back([&] {
            engine = build(data);
            engine->waitForPreparedIrs(std::chrono::seconds(30));
        });
    for (auto& t : threads)
        t.join();
    for (const auto& engine : engines)
        EXPECT_NE(engine, nullptr);
    EXPECT_EQ(since(start).reads, 3);
    EXPECT_EQ(since(start).live, 3);
}

struct SharingCase {
    std::uint64_t idA;
    int blockA;
    std::uint64_t idB;
    int blockB;
    bool shared;
};

class IrPreparerSharing : public testing::TestWithParam<SharingCase> {};

// Spectra are shared between preparers of the same data id and block size only.
TEST_P(IrPreparerSharing, SpectraAreSharedForTheSameDataAndBlockSize)
{
    const SharingCase c = GetParam();
    std::vector<float> left(1000, 0.0f), right(1000, 0.0f);
    left[3] = 1.0f;
    right[5] = 1.0f;
    const std::vector<IrPreparer::Request> requests{{left.data(), right.data(), left.size(), 1000}};
    IrPreparer a(c.blockA, requests, c.idA);
    IrPreparer b(c.blockB, requests, c.idB);
    a.start();
    ASSERT_TRUE(a.waitUntilDone(std::chrono::seconds(10)));
    b.start();
    ASSERT_TRUE(b.waitUntilDone(std::chrono::seconds(10)));
    const px_prepared_ir *al = nullptr, *ar = nullptr, *bl = nullptr, *br = nullptr;
    ASSERT_TRUE(a.find(left.data(), al, ar));
    ASSERT_TRUE(b.find(left.data(), bl, br));
    EXPECT_EQ(al == bl, c.shared);
    EXPECT_EQ(ar == br, c.shared);
    EXPECT_NE(al, ar);
}

INSTANTIATE_TEST_SUITE_P(Table, IrPreparerSharing,
                         testing::Values(SharingCase{7, 128, 7, 128, true}, SharingCase{7, 128, 7, 256, false},
                                         SharingCase{7, 128, 8, 128, false}, SharingCase{0, 128, 0, 128, false}));

// The audio thread waits for an IR that is coming and transforms one that never will: one the
// preparer was not asked for, or asked for but left when it finished.
TEST(IrPreparer, TellsWhichIrsAreStillComing)
{
    std::vector<float> left(1000, 0.0f), right(1000, 0.0f), other(1000, 0.0f);
    left[3] = 1.0f;
    right[5] = 1.0f;
    IrPreparer preparer(128, {{left.data(), right.data(), left.size(), 1000}});
    EXPECT_TRUE(preparer.isComing(left.data()));
    EXPECT_FALSE(preparer.isComing(other.data()));
    preparer.start();
    ASSERT_TRUE(preparer.waitUntilDone(std::chrono::seconds(10)));
    EXPECT_FALSE(preparer.isComing(left.data()));
    const px_prepared_ir *l = nullptr, *r = nullptr;
    EXPECT_TRUE(preparer.find(left.data(), l, r));
}

}  // namespace
}  // namespace quolt::mirova::engine
