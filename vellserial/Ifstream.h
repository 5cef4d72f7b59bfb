#pragma once

// The file source of the readers, injected through IFactory so that a reader can be fed from
// somewhere other than the file system (tests, fuzzing).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quolt::vellserial
{

class Ifstream
{
public:
    // Standard stream open-mode bits; the readers open with in | binary.
    enum OpenMode : unsigned
    {
        in = 1u << 0,
        out = 1u << 1,
        binary = 1u << 2,
        app = 1u << 3,
        ate = 1u << 4,
        trunc = 1u << 5,
    };
    enum SeekDir
    {
        beg,
        cur,
        end,
    };

    virtual ~Ifstream() = default;
    virtual void open(const std::string& path, unsigned openMode) = 0;
    virtual void close() = 0;
    // True while no error bit is set.
    virtual bool good() const = 0;
    virtual bool isOpen() const = 0;
    virtual void seekg(int64_t position) = 0;
    virtual void seekg(int64_t offset, SeekDir dir) = 0;
    virtual void read(char* buffer, long count) = 0;
    // Current position, or -1 after an error.
    virtual int64_t tellg() = 0;
};

// Over a C file stream opened with the C mode matching the open mode ("rb" for in | binary).
class fstream final : public Ifstream
{
public:
    fstream() = default;
    ~fstream() override;
    fstream(const fstream&) = delete;
    fstream& operator=(const fstream&) = delete;

    void open(const std::string& path, unsigned openMode) override;
    void close() override;
    bool good() const override;
    bool isOpen() const override;
    void seekg(int64_t position) override;
    void seekg(int64_t offset, SeekDir dir) override;
    void read(char* buffer, long count) override;
    int64_t tellg() override;

private:
    std::FILE* file = nullptr;
    bool failed = false;
};

// Serves a byte array as the content of whatever path is opened.
class MemoryStream final : public Ifstream
{
public:
    explicit MemoryStream(std::vector<uint8_t> bytes);

    void open(const std::string& path, unsigned openMode) override;
    void close() override;
    bool good() const override;
    bool isOpen() const override;
    void seekg(int64_t position) override;
    void seekg(int64_t offset, SeekDir dir) override;
    void read(char* buffer, long count) override;
    int64_t tellg() override;

private:
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    bool opened = false;
    bool failed = false;
};

}  // namespace quolt::vellserial
