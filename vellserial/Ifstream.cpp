/*
 * Implements the reader stream interface twice: over a C FILE, and over an owned byte vector that
 * answers any path. Both keep a failure flag that only open clears. A failed seek or short read
 * sets it, and tellg then returns -1.
 */
#include "vellserial/Ifstream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quolt::vellserial
{

namespace
{

// Append wins over all other bits. in|out opens for update and truncates only with trunc. out
// alone truncates. Anything else reads, so in|binary gives "rb".
const char* cMode(unsigned mode)
{
    const bool binary = (mode & Ifstream::binary) != 0;
    const bool in = (mode & Ifstream::in) != 0;
    const bool out = (mode & Ifstream::out) != 0;
    if ((mode & Ifstream::app) != 0)
        return in ? (binary ? "a+b" : "a+") : (binary ? "ab" : "a");
    if (in && out)
        return (mode & Ifstream::trunc) != 0 ? (binary ? "w+b" : "w+") : (binary ? "r+b" : "r+");
    if (out)
        return binary ? "wb" : "w";
    return binary ? "rb" : "r";
}

int whence(Ifstream::SeekDir dir)
{
    switch (dir)
    {
    case Ifstream::beg:
        return SEEK_SET;
    case Ifstream::cur:
        return SEEK_CUR;
    case Ifstream::end:
        return SEEK_END;
    }
    // Reached only for a value outside the three enumerators.
    return SEEK_SET;
}

}  // namespace

fstream::~fstream()
{
    close();
}

void fstream::open(const std::string& path, unsigned openMode)
{
    // Reopening first releases any earlier file and clears the error left by it.
    close();
    failed = false;
    file = std::fopen(path.c_str(), cMode(openMode));
    if (file == nullptr)
        failed = true;
    else if ((openMode & ate) != 0 && std::fseek(file, 0, SEEK_END) != 0)
        failed = true;
}

void fstream::close()
{
    if (file != nullptr)
    {
        std::fclose(file);
        file = nullptr;
    }
}

bool fstream::good() const
{
    return !failed;
}

bool fstream::isOpen() const
{
    return file != nullptr;
}

void fstream::seekg(int64_t position)
{
    seekg(position, beg);
}

void fstream::seekg(int64_t offset, SeekDir dir)
{
    // A seek on a closed stream fails instead of passing a null FILE to the C library.
    if (file == nullptr || fseeko(file, static_cast<off_t>(offset), whence(dir)) != 0)
        failed = true;
}

void fstream::read(char* buffer, long count)
{
    if (file == nullptr || count < 0)
    {
        failed = true;
        return;
    }
    // A short read sets the flag; the bytes that did arrive stay in buffer.
    if (std::fread(buffer, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count))
        failed = true;
}

int64_t fstream::tellg()
{
    if (file == nullptr || failed)
        return -1;
    return static_cast<int64_t>(ftello(file));
}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes_) : bytes(std::move(bytes_)) {}

// Path and mode are ignored: each open serves the same bytes from the start and clears an earlier
// failure.
void MemoryStream::open(const std::string&, unsigned)
{
    opened = true;
    failed = false;
    position = 0;
}

void MemoryStream::close()
{
    opened = false;
}

bool MemoryStream::good() const
{
    return !failed;
}

bool MemoryStream::isOpen() const
{
    return opened;
}

void MemoryStream::seekg(int64_t target)
{
    seekg(target, beg);
}

void MemoryStream::seekg(int64_t offset, SeekDir dir)
{
    const int64_t base = dir == beg ? 0 : dir == cur ? position : static_cast<int64_t>(bytes.size());
    const int64_t target = base + offset;
    // Positions past the end are accepted; a later read there copies nothing and fails.
    if (!opened || target < 0)
        failed = true;
    else
        position = target;
}

void MemoryStream::read(char* buffer, long count)
{
    // Example: 10 bytes, position 8, count 4. Available is 2, so two bytes are copied, position
    // becomes 10, and the read fails as short.
    const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(bytes.size()) - position);
    const int64_t n = std::min<int64_t>(available, count);
    if (!opened || count < 0)
    {
        failed = true;
        return;
    }
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    if (n < count)
        failed = true;
}

int64_t MemoryStream::tellg()
{
    return opened && !failed ? position : -1;
}

}  // namespace quolt::vellserial
