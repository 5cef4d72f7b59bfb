/*
 * Allocates and frees px_string records and maps a captured reader exception to the
 * DatFileLoadResult reported across the px_ interface.
 */
#include "vellserial/px_dat.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/DatResult.h"

px_string* px_create_px_string(uint64_t length)
{
    // The value-initialised array is zero-filled, so data is terminated even before a copy; size
    // counts the terminator, e.g. length 5 gives size 6.
    auto* string = new px_string{new char[length + 1](), length + 1};
    return string;
}

void px_destroy_px_string(px_string* string)
{
    if (string == nullptr)
        return;
    delete[] string->data;
    delete string;
}

namespace quolt::vellserial
{

// Rethrows to dispatch on type: HRIR and HPC-name misses both become IrNotFound, and anything
// unlisted, including non-reader exceptions, becomes FileNotReadable.
DatFileLoadResult loadResultOf(const std::exception_ptr& failure) noexcept
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const FlatbufferDatFileNotFoundException&)
    {
        return DatFileLoadResult::FileNotFound;
    }
    catch (const FlatBufferDatFileHrirNotFoundException&)
    {
        return DatFileLoadResult::IrNotFound;
    }
    catch (const FlatBufferDatFileHpcNameNotFoundException&)
    {
        return DatFileLoadResult::IrNotFound;
    }
    catch (const FlatbufferDatSampleRateNotFoundException&)
    {
        return DatFileLoadResult::SampleRateNotFound;
    }
    catch (...)
    {
        return DatFileLoadResult::FileNotReadable;
    }
}

}  // namespace quolt::vellserial
