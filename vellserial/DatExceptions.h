#pragma once

// Failures of the data-file readers. Every message is fixed; callers tell the first two apart
// by type only (the px_ functions report them as results 1 and 2).

#include <stdexcept>

namespace quolt::vellserial
{

#define VESKA_DAT_EXCEPTION(Name, Message)                                                       \
    class Name : public std::runtime_error                                                        \
    {                                                                                             \
    public:                                                                                       \
        Name() : std::runtime_error(Message) {}                                                   \
    }

// The file cannot be opened.
VESKA_DAT_EXCEPTION(FlatbufferDatFileNotFoundException, "Flatbuffer .dat file not readable");
// Opened but not a sound file of the expected kind: wrong identifier, failed structural
// verification, broken invariants.
VESKA_DAT_EXCEPTION(FlatbufferDatFileReadableException, "Flatbuffer .dat file not readable");
VESKA_DAT_EXCEPTION(FlatbufferDatSampleRateNotFoundException,
                    "sample rate doesn't exist in the loaded Flatbuffer .dat file");
VESKA_DAT_EXCEPTION(FlatBufferDatFilePbrirPositionNotFoundException,
                    "Speaker position doesn't exist in the loaded Flatbuffer .dat file");
VESKA_DAT_EXCEPTION(FlatBufferDatFilePbrirIdNotFoundException, "Id doesn't exist in the loaded Flatbuffer .dat file");
VESKA_DAT_EXCEPTION(FlatBufferDatFilePbrirListenerOrientationNotFoundException,
                    "Listener orientation doesn't exist in the loaded Flatbuffer .dat file");
VESKA_DAT_EXCEPTION(FlatBufferDatFileHrirNotFoundException, "HrirSet doesn't exist in the loaded Flatbuffer .dat file");
VESKA_DAT_EXCEPTION(FlatBufferDatFileHpcNameNotFoundException,
                    "Headphone type doesn't exist in the loaded Flatbuffer .dat file");

#undef VESKA_DAT_EXCEPTION

}  // namespace quolt::vellserial
