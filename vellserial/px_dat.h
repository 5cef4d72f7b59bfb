#pragma once

// Records shared by the px_ data-file functions.
//
// Contract: functions that open a file report a DatFileLoadResult in the first field of the
// record they return and never throw; on failure the other fields are zero or null. Records
// returned by a create function are owned by the caller and freed with the matching destroy
// function (a null record is ignored).

#include <cstdint>

enum class DatFileLoadResult : int32_t
{
    Ok = 0,
    FileNotFound = 1,
    FileNotReadable = 2,
    IrNotFound = 3,
    SampleRateNotFound = 4,
    UnsupportedFilterType = 5,
};

// size = string length + 1 (the terminating zero included).
struct px_string
{
    char* data;
    uint64_t size;
};

struct DatVersion
{
    int64_t major;
    int64_t minor;
    int64_t patch;
};

struct IntResult
{
    DatFileLoadResult result;
    int32_t value;
};

struct VersionResult
{
    DatFileLoadResult result;
    int64_t major;
    int64_t minor;
    int64_t patch;
};

// Room for length characters plus the terminating zero, all zero.
px_string* px_create_px_string(uint64_t length);
void px_destroy_px_string(px_string* string);
