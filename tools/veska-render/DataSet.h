#pragma once

// Checks that a data directory can feed the engine at a sample rate, with messages that say
// what is missing and how to get it, before the engine tries (and fails with a bare code).

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

class DataSetException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sample rates of the <rate>_pbrir.dat files in `directory`, ascending; empty when none.
std::vector<int> findPbrirRates(const std::string& directory);

// Throws DataSetException when hrir.dat, hpc.dat or the room responses are missing, or when
// the data set has no room responses for `sampleRate` (the message lists the rates it has).
// The messages give the veska-data command that builds what is missing; `chosenDirectory`
// (the directory came from --data) adds its --out.
void requireDataSet(const std::string& directory, int sampleRate, bool chosenDirectory);

// The model the engine is built with: `requested` when the catalogue holds it (exactly, or
// as the only case-insensitive match), else the first model, as in the plug-in, whose
// choice list starts at index 0. Throws DataSetException listing the models otherwise.
std::string chooseHeadphone(const std::vector<std::string>& models, const std::optional<std::string>& requested);

}  // namespace quolt::mirova::offline
