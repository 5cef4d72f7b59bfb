/*
 * Tests the HPC catalogue. The cases cover brand ordering of model names, how px_hpc_create
 * chooses model, phase and sample rate, and its mapping of failures to result codes. They also
 * cover the bundle and version functions, the exceptions of the HpcDat reader, and the fallback
 * list of available models. Each test writes hpc.dat into the fixture's temporary data directory
 * before reading it.
 */
#include "Fixtures.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/Factory.h"
#include "vellserial/HpcCatalogue.h"
#include "vellserial/HpcDat.h"
#include "vellserial/path/Path.h"
#include "vellserial/px_hpc.h"

using namespace fixtures;
using quolt::vellserial::sortByBrand;

namespace
{

// First samples 1 to 9 identify which variant a lookup returned. Set 11 is offered only at 44100,
// and set 14 has a single variant with two channels.
w::HpcFileRecord catalogue()
{
    w::HpcFileRecord file;
    file.version = {3, 1, 4};
    file.sets = {
        {10, "Kaldervine A", {hpcVariant(true, 1.f), hpcVariant(false, 2.f)}},
        {11, "Other", {hpcVariant(false, 3.f, {44100})}},
        {12, "Veltran A", {hpcVariant(true, 4.f)}},
        {13, "Veltran B", {hpcVariant(false, 5.f), hpcVariant(true, 6.f), hpcVariant(false, 7.f)}},
        {14, "Kaldervine B", {{false, {{48000, {{8.f, 8.5f}, {9.f, 9.5f}}}}}}},
    };
    return file;
}

class HpcFile : public DataDirTest
{
protected:
    // Result and samples are copied out before the record is destroyed, so no test holds pointers
    // into freed memory.
    struct Created
    {
        DatFileLoadResult result;
        std::vector<float> samples;
        bool hasIr;
    };

    Created create(const char* model, FilterType type, int rate = 48000)
    {
        auto* record = px_hpc_create(file("hpc.dat").c_str(), model, type, rate);
        Created created{record->result, {}, record->ir != nullptr};
        // A length of 0 leaves samples empty, which is how the Veltran A minimum-phase case
        // expects an empty result.
        if (record->ir != nullptr && record->ir->length > 0)
            created.samples.assign(record->ir->samples, record->ir->samples + record->ir->length);
        px_hpc_destroy(record);
        return created;
    }
};

}  // namespace

TEST(SortByBrand, RanksVeltranThenKaldervineThenOthersEachDescending)
{
    EXPECT_EQ((std::vector<std::string>{"Veltran B", "Veltran A", "Kaldervine B", "Kaldervine A", "Other"}),
              sortByBrand({"Kaldervine A", "Other", "Veltran A", "Veltran B", "Kaldervine B"}));
    // Brand prefixes are case-sensitive and must be complete.
    EXPECT_EQ((std::vector<std::string>{"Veltranx", "Veltran", "Kaldervine", "veltran A", "Veltra n", "Flat (no correction)", "A"}),
              sortByBrand({"A", "Veltra n", "Veltran", "Flat (no correction)", "veltran A", "Kaldervine", "Veltranx"}));
    EXPECT_TRUE(sortByBrand({}).empty());
}

TEST_F(HpcFile, CreateSelectsModelPhaseAndRate)
{
    w::saveHpcFile(catalogue(), file("hpc.dat"));
    struct Case
    {
        const char* model;
        FilterType type;
        std::vector<float> expected;
    };
    // Variants flagged true answer LinearPhase and those flagged false answer MinimumPhase, as the
    // first samples show.
    const Case cases[] = {
        {"Kaldervine A", FilterType::LinearPhase, {1.f, 0.5f, 0.25f}},
        {"Kaldervine A", FilterType::MinimumPhase, {2.f, 0.5f, 0.25f}},
        {"Veltran B", FilterType::MinimumPhase, {5.f, 0.5f, 0.25f}},  // the first variant of the phase
        {"Veltran B", FilterType::LinearPhase, {6.f, 0.5f, 0.25f}},
        {"Veltran A", FilterType::MinimumPhase, {}},          // no variant of that phase: empty, result 0
        {"Kaldervine B", FilterType::MinimumPhase, {8.f, 8.5f}},  // channel 0 only
    };
    for (const auto& c : cases)
    {
        const auto created = create(c.model, c.type);
        EXPECT_EQ(DatFileLoadResult::Ok, created.result) << c.model;
        EXPECT_TRUE(created.hasIr) << c.model;
        EXPECT_EQ(c.expected, created.samples) << c.model;
    }
    // Set 11 only succeeds at its own rate of 44100.
    EXPECT_EQ((std::vector<float>{3.f, 0.5f, 0.25f}), create("Other", FilterType::MinimumPhase, 44100).samples);
}

TEST_F(HpcFile, FailuresBecomeResultCodes)
{
    // No file exists yet, and Mixed still gives UnsupportedFilterType while MinimumPhase gives
    // FileNotFound, so the filter type is checked before the file is opened.
    EXPECT_EQ(DatFileLoadResult::UnsupportedFilterType, create("Veltran A", FilterType::Mixed).result);
    EXPECT_EQ(DatFileLoadResult::FileNotFound, create("Veltran A", FilterType::MinimumPhase).result);
    writeText("hpc.dat", "Veltran A\n");
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, create("Veltran A", FilterType::MinimumPhase).result);
    // A valid HRIR file at this path is not readable as an HPC catalogue.
    w::saveHrirFile(hrirGrid(90), file("hpc.dat"));
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, create("Veltran A", FilterType::MinimumPhase).result);

    w::saveHpcFile(catalogue(), file("hpc.dat"));
    EXPECT_EQ(DatFileLoadResult::UnsupportedFilterType, create("Veltran A", FilterType::Mixed).result);
    // An enum value outside the declared ones is also rejected as an unsupported filter type.
    EXPECT_EQ(DatFileLoadResult::UnsupportedFilterType, create("Veltran A", static_cast<FilterType>(-1)).result);
    // Model names are compared case-sensitively, so the lowercase name finds no set.
    EXPECT_EQ(DatFileLoadResult::IrNotFound, create("veltran a", FilterType::MinimumPhase).result);
    EXPECT_EQ(DatFileLoadResult::SampleRateNotFound, create("Other", FilterType::MinimumPhase).result);
    // A sample-rate failure leaves the record without an IR.
    EXPECT_FALSE(create("Other", FilterType::MinimumPhase).hasIr);

    auto damaged = catalogue();
    // The second channel of set 14 becomes one sample longer. The whole file then counts as
    // unreadable, even for a lookup of a different model.
    damaged.sets[4].variants[0].pcms[0].channels[1].push_back(0.f);
    w::saveHpcFile(damaged, file("hpc.dat"));
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, create("Veltran A", FilterType::LinearPhase).result);
}

TEST_F(HpcFile, BundleAndVersionListTheFileInOrder)
{
    w::saveHpcFile(catalogue(), file("hpc.dat"));
    auto* bundle = px_available_hpc_bundle_create(file("hpc.dat").c_str());
    ASSERT_EQ(DatFileLoadResult::Ok, bundle->result);
    ASSERT_EQ(5u, bundle->count);
    EXPECT_STREQ("Kaldervine A", bundle->names[0]->data);
    // The size counts the terminating null: 12 characters give 13.
    EXPECT_EQ(13u, bundle->names[0]->size);
    EXPECT_STREQ("Kaldervine B", bundle->names[4]->data);
    px_available_hpc_bundle_destroy(bundle);

    const auto version = px_hpc_get_version(file("hpc.dat").c_str());
    EXPECT_EQ(DatFileLoadResult::Ok, version.result);
    EXPECT_EQ(3, version.major);
    EXPECT_EQ(4, version.patch);
    EXPECT_EQ(DatFileLoadResult::FileNotFound, px_hpc_get_version(file("none.dat").c_str()).result);

    const quolt::vellserial::HpcDat dat(file("hpc.dat"), quolt::vellserial::Factory());
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14}), dat.getIds());
    EXPECT_EQ("Veltran A", dat.getName(12));
    EXPECT_THROW(dat.getName(99), quolt::vellserial::FlatBufferDatFileHpcNameNotFoundException);
    // For set 10, MinimumPhase selects the second variant, whose first sample is 2.
    EXPECT_EQ(2.f, (*dat.getAudioBuffer(10, quolt::vellserial::PhaseResponseType::MinimumPhase, 48000))[0][0]);
    // Set 11 is stored only at 44100, so asking for 48000 throws.
    EXPECT_THROW(dat.getAudioBuffer(11, quolt::vellserial::PhaseResponseType::MinimumPhase, 48000),
                 quolt::vellserial::FlatbufferDatSampleRateNotFoundException);
}

TEST_F(HpcFile, CatalogueFallsBackToHpcFileMissing)
{
    const quolt::mirova::core::Path path;
    const std::vector<std::string> missing{"HPC File Missing"};
    // A missing file, like unreadable content, gives the single placeholder entry, whereas a
    // readable empty catalogue gives an empty list.
    EXPECT_EQ(missing, quolt::vellserial::createAvailableHpcModels(path));
    writeText("hpc.dat", "garbage");
    EXPECT_EQ(missing, quolt::vellserial::createAvailableHpcModels(path));
    w::saveHpcFile({}, file("hpc.dat"));
    EXPECT_TRUE(quolt::vellserial::createAvailableHpcModels(path).empty());
    w::saveHpcFile(catalogue(), file("hpc.dat"));
    // The list keeps file order; unlike sortByBrand, it does not rank by brand.
    EXPECT_EQ((std::vector<std::string>{"Kaldervine A", "Other", "Veltran A", "Veltran B", "Kaldervine B"}),
              quolt::vellserial::createAvailableHpcModels(path));
}
