/*
 * Fetches the headphone model names through the px_ bundle interface and orders them by brand for
 * the choice list.
 */
#include "vellserial/HpcCatalogue.h"

#include "vellserial/px_hpc.h"

#include <algorithm>

namespace quolt::vellserial
{

namespace
{

int brandRank(const std::string& name)
{
    if (name.starts_with("Veltran"))
        return 0;
    if (name.starts_with("Kaldervine"))
        return 1;
    return 2;
}

}  // namespace

std::vector<std::string> createAvailableHpcModels(const mirova::engine::IPath& path)
{
    const std::string file = path.getHpcDatFilePath();
    auto* bundle = px_available_hpc_bundle_create(file.c_str());
    std::vector<std::string> names;
    // Any result other than Ok yields the single placeholder name. Stored sizes count a trailing
    // terminator, hence size - 1. The bundle is destroyed on both paths.
    if (bundle->result == DatFileLoadResult::Ok)
        for (uint64_t i = 0; i < bundle->count; ++i)
            names.emplace_back(bundle->names[i]->data, bundle->names[i]->size - 1);
    else
        names = {hpcFileMissingModel};
    px_available_hpc_bundle_destroy(bundle);
    return names;
}

std::vector<std::string> sortByBrand(const std::vector<std::string>& names)
{
    auto sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        const int rankA = brandRank(a);
        const int rankB = brandRank(b);
        if (rankA != rankB)
            return rankA < rankB;
        // Names of the same rank sort in reversed byte order, so "Veltran B" comes before "Veltran
        // A"; stable_sort keeps equal names in input order.
        return b < a;
    });
    return sorted;
}

}  // namespace quolt::vellserial
