#pragma once

// `veska-data info`: what a data directory holds, checked with the FlatBuffers verifier.

#include <ostream>
#include <string>

namespace quolt::veskadata
{

// Writes the summary of every data file in dir to out and the problems to err. Returns the
// number of files that are missing or damaged (0: a complete, readable data set).
int describeDataSet(const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace quolt::veskadata
