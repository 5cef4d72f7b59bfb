#pragma once
// Exceptions raised while building an engine. Each carries a fixed message.

#include "vellserial/px_dat.h"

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

// Raises the exception for a failed data-file result; returns for Ok. An
// unsupported filter type and unknown codes count as not readable.
void evaluateDatFileLoadResult(DatFileLoadResult result);

}  // namespace quolt::mirova::engine

namespace quolt::mirova::engine {

struct SpeakerSetupTooSmallException : std::runtime_error {
    SpeakerSetupTooSmallException()
        : std::runtime_error("Speaker setup needs at least two loudspeakers") {}
};

}  // namespace quolt::mirova::engine
