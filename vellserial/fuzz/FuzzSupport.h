#pragma once

// Feeds fuzzer input to the readers through the injectable stream, without touching the disk.

#include "vellserial/Factory.h"
#include "vellserial/Ifstream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzing
{

class MemoryFactory final : public quolt::vellserial::Factory
{
public:
    MemoryFactory(const uint8_t* data, size_t size) : bytes(data, data + size) {}
    std::unique_ptr<quolt::vellserial::Ifstream> createFStream() const override
    {
        return std::make_unique<quolt::vellserial::MemoryStream>(bytes);
    }
    std::unique_ptr<quolt::vellserial::IFactory> clone() const override { return std::make_unique<MemoryFactory>(*this); }

private:
    std::vector<uint8_t> bytes;
};

// Reads every sample so that a view reaching outside the file bytes is caught by ASan.
template <typename Buffer>
float touch(const Buffer& buffer)
{
    float sum = 0.f;
    for (size_t c = 0; c < buffer.channelCount(); ++c)
        for (size_t i = 0; i < buffer.length(); ++i)
            sum += buffer[c][i];
    return sum;
}

}  // namespace fuzzing
