#pragma once
// Exceptions raised while building an engine. Each carries a fixed message.

#include <stdexcept>

namespace quolt::mirova::engine {

struct FlatbufferDatFileNotFoundException : std::runtime_error {
    FlatbufferDatFileNotFoundException() : std::runtime_error("Flatbuffer .dat file not found") {}
};

struct FlatbufferDatFileNotReadableException : std::runtime_error {
    FlatbufferDatFileNotReadableException() : std::runtime_error("Flatbuffer .dat file not readable") {}
};

struct FlatbufferDatFileIrNotFoundException : std::runtime_error {
    FlatbufferDatFileIrNotFoundException()
        : std::runtime_error("Impulse Response doesn't exist in the loaded Flatbuffer .dat file") {}
};

struct FlatbufferDatFileSampleRateNotFoundException : std::runtime_error {
    FlatbufferDatFileSampleRateNotFoundException()
        : std::runtime_error("sample rate doesn't exist in the loaded Flatbuffer .dat file") {}
};

// Raises the exception for a data-file result code 1..5 (not found, not
// readable, IR not found, sample rate not found, unsupported filter type);
// returns for 0. Unknown codes count as not readable.
void evaluateDatFileLoadResult(int result);

}  // namespace quolt::mirova::engine

namespace quolt::mirova::engine {

struct SpeakerSetupTooSmallException : std::runtime_error {
    SpeakerSetupTooSmallException()
        : std::runtime_error("Speaker setup needs at least two loudspeakers") {}
};

}  // namespace quolt::mirova::engine
