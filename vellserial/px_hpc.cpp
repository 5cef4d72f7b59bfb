/*
 * Implements the px_ HPC functions on top of HpcDat: each opens the file with a default Factory,
 * copies what it needs into heap records and reports failures as a DatFileLoadResult from
 * loadResultOf. Records from the create functions are freed by their matching destroy functions.
 */
#include "vellserial/px_hpc.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/DatResult.h"
#include "vellserial/Factory.h"
#include "vellserial/HpcDat.h"

#include <algorithm>
#include <cstring>

namespace
{

using namespace quolt::vellserial;

}  // namespace

HpcIr* px_hpc_create(const char* path, const char* modelName, FilterType type, int32_t sampleRate)
{
    auto* record = new HpcIr{DatFileLoadResult::Ok, nullptr};
    // The type is checked first, so a Mixed request returns 5 even with a null path.
    if (type != FilterType::LinearPhase && type != FilterType::MinimumPhase)
    {
        record->result = DatFileLoadResult::UnsupportedFilterType;
        return record;
    }
    if (path == nullptr || modelName == nullptr)
    {
        // A null path is reported as FileNotFound and a null model name as IrNotFound, without
        // opening the file.
        record->result = path == nullptr ? DatFileLoadResult::FileNotFound : DatFileLoadResult::IrNotFound;
        return record;
    }
    try
    {
        const HpcDat reader(path, Factory());
        // The cast maps FilterType values 0 and 1 by number onto PhaseResponseType.
        const auto buffer = reader.getAudioBuffer(std::string(modelName), static_cast<PhaseResponseType>(type), sampleRate);
        auto ir = std::make_unique<MonoIr>(MonoIr{0, nullptr});
        // Only channel 0 is copied; an empty buffer leaves length 0 and samples null.
        if (buffer->channelCount() > 0 && buffer->length() > 0)
        {
            ir->length = buffer->length();
            ir->samples = new float[ir->length];
            std::memcpy(ir->samples, (*buffer)[0], ir->length * sizeof(float));
        }
        // The unique_ptr frees the MonoIr if the sample allocation throws; ownership passes to the
        // record only once it is filled.
        record->ir = ir.release();
    }
    catch (...)
    {
        // On failure record->ir stays null, so px_hpc_destroy still handles the returned record.
        record->result = loadResultOf(std::current_exception());
    }
    return record;
}

void px_hpc_destroy(HpcIr* record)
{
    if (record == nullptr)
        return;
    if (record->ir != nullptr)
        delete[] record->ir->samples;
    delete record->ir;
    delete record;
}

VersionResult px_hpc_get_version(const char* path)
{
    if (path == nullptr)
        return {DatFileLoadResult::FileNotFound, 0, 0, 0};
    try
    {
        const auto version = HpcDat(path, Factory()).getVersion();
        return {DatFileLoadResult::Ok, version.major, version.minor, version.patch};
    }
    catch (...)
    {
        return {loadResultOf(std::current_exception()), 0, 0, 0};
    }
}

AvailableHpcBundle* px_available_hpc_bundle_create(const char* path)
{
    // Starts as FileNotFound so the null-path case returns that result with no further work.
    auto* bundle = new AvailableHpcBundle{DatFileLoadResult::FileNotFound, nullptr, 0};
    if (path == nullptr)
        return bundle;
    try
    {
        const auto names = HpcDat(path, Factory()).getAvailableHpcFilterNames();
        // The zero-initialised array and the count set before the loop let destroy walk every slot
        // if a later allocation throws, since null strings are ignored.
        bundle->names = new px_string*[names.size()]();
        bundle->count = names.size();
        for (size_t i = 0; i < names.size(); ++i)
        {
            bundle->names[i] = px_create_px_string(names[i].size());
            std::memcpy(bundle->names[i]->data, names[i].data(), names[i].size());
        }
        bundle->result = DatFileLoadResult::Ok;
    }
    catch (...)
    {
        const auto result = loadResultOf(std::current_exception());
        // The partial bundle is freed and replaced by an empty one, so on failure names is null
        // and count is 0.
        px_available_hpc_bundle_destroy(bundle);
        bundle = new AvailableHpcBundle{result, nullptr, 0};
    }
    return bundle;
}

void px_available_hpc_bundle_destroy(AvailableHpcBundle* bundle)
{
    if (bundle == nullptr)
        return;
    for (uint64_t i = 0; i < bundle->count; ++i)
        px_destroy_px_string(bundle->names[i]);
    delete[] bundle->names;
    delete bundle;
}
