#pragma once

// The headphone-model catalogue: the model names of the HPC file, and the brand order of the
// choice list.

#include "vellserial/path/IPath.h"

#include <string>
#include <vector>

namespace quolt::vellserial
{

inline constexpr const char* hpcFileMissingModel = "HPC File Missing";

// Model names of the HPC file in file order; {"HPC File Missing"} when the file does not exist
// or cannot be read, so that the plug-in loads all the same (every engine build then fails).
std::vector<std::string> createAvailableHpcModels(const mirova::engine::IPath& path);

// Names beginning with "Veltran" first, then "Kaldervine", then the rest (case-sensitive);
// within a rank in descending byte-wise order.
std::vector<std::string> sortByBrand(const std::vector<std::string>& names);

}  // namespace quolt::vellserial
