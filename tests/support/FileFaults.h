#pragma once

// Faults of the file system, made on purpose: whole-file reads and writes to damage a file and put it
// back, unreadable permissions that bind even a root test run, and a disk that is full.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quolt::mirova::test {

std::string readBytes(const std::filesystem::path& file);
// Replaces the file's contents (a new modification time, as a user's copy has).
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// Makes permission bits bind the calling thread while this lives, even when it runs as root: the
// thread's effective capabilities to override them are dropped and restored at the end (threads
// started meanwhile inherit the drop). Without root it changes nothing.
class ScopedPermissionChecks {
public:
    ScopedPermissionChecks();
    ~ScopedPermissionChecks();
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

private:
    std::uint32_t saved[2] = {0, 0};
    bool dropped = false;
};

// A full disk for the whole process while this lives: writing a file beyond maxBytes fails (EFBIG,
// with SIGXFSZ ignored) as a write to a full disk fails with ENOSPC.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(std::uintmax_t maxBytes);
    ~ScopedFullDisk();
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    std::uintmax_t savedLimit = 0;
    void (*savedHandler)(int) = nullptr;
};

}  // namespace quolt::mirova::test
