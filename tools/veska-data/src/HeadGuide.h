#pragma once

// The head-measurement guide shipped with the data set: a one-page PDF that shows how to measure
// the two lengths the ITD calculation takes (head circumference and intertragus distance).

#include <cstdint>
#include <string>

namespace quolt::veskadata
{

inline constexpr const char* headGuideFileName = "VESKA - Head Measurement.pdf";

// Writes the guide to path, through a temporary file renamed over it. Returns the size in bytes;
// throws DataSetException when the file cannot be written.
std::uintmax_t writeHeadGuide(const std::string& path);

}  // namespace quolt::veskadata
