/*
 * readBytes and writeBytes move a whole file in binary, so a test can damage it and put it back.
 * ScopedPermissionChecks uses capget and capset with version 3 headers to clear CAP_DAC_OVERRIDE
 * and CAP_DAC_READ_SEARCH from the effective set, then restores the saved masks. ScopedFullDisk
 * lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ, restoring both at the end.
 */
#include "tests/support/FileFaults.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quolt::mirova::test {

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's failbit persists, so the flush check also catches a failed write.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

namespace {

// Both capability numbers are below 32, so the mask applies to the first data word alone.
constexpr std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Version 3 takes two data words, which together cover 64 capabilities.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedPermissionChecks::ScopedPermissionChecks()
{
    __user_cap_data_struct data[2]{};
    // Without either capability, or when capget fails, dropped stays false and the destructor
    // leaves everything as it is.
    if (!capabilities(data) || (data[0].effective & overrides) == 0)
        return;
    saved[0] = data[0].effective;
    saved[1] = data[1].effective;
    // Only the effective set is cleared; the permitted set keeps both capabilities, so capset can
    // raise them again later.
    data[0].effective &= ~overrides;
    dropped = setCapabilities(data);
    if (!dropped)
        throw std::runtime_error("cannot drop the capabilities that override file permissions");
}

ScopedPermissionChecks::~ScopedPermissionChecks()
{
    __user_cap_data_struct data[2]{};
    if (!dropped || !capabilities(data))
        return;
    data[0].effective = saved[0];
    data[1].effective = saved[1];
    setCapabilities(data);
}

ScopedFullDisk::ScopedFullDisk(std::uintmax_t maxBytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    savedLimit = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(maxBytes);
    // Only the soft limit changes. setrlimit refuses a soft limit above the hard one, and that
    // refusal throws here.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

ScopedFullDisk::~ScopedFullDisk()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is read again, and only the soft limit is put back.
    limit.rlim_cur = static_cast<rlim_t>(savedLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler);
}

}  // namespace quolt::mirova::test
