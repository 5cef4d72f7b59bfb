#pragma once

// The tools read their inputs by path, so a fuzz target writes each input to one file of its own
// (in memory under /dev/shm when there is one) and hands the path on. The file is removed when
// the run ends normally.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzing {

inline std::string writeInputFile(const std::uint8_t* data, std::size_t size, const char* extension)
{
    static std::string path;
    if (path.empty()) {
        const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = (folder / ("veska-fuzz-" + std::to_string(::getpid()) + extension)).string();
        std::atexit([] { std::remove(path.c_str()); });
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzzing
