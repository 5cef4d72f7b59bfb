#pragma once

// Creates the readers and their helpers; a reader asks its factory for the file stream, so a
// factory decides where the bytes come from.

#include "talm/AudioBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace quolt::vellserial
{

class Ifstream;
class IHpcDat;
class IHrirDat;
class IHrirSet;
class IPbrirDat;

class IFactory
{
public:
    virtual ~IFactory() = default;
    virtual std::unique_ptr<IHpcDat> createHpcDat(const std::string& path) const = 0;
    virtual std::unique_ptr<IHrirDat> createHrirDat(const std::string& path, int sampleRate) const = 0;
    // Throws FlatbufferDatFileReadableException for a grid the lookups could not index safely.
    virtual std::unique_ptr<IHrirSet> createHrirSet(int id, std::string name, unsigned long resolution,
                                                    std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs,
                                                    std::vector<int> itds) const = 0;
    virtual std::unique_ptr<Ifstream> createFStream() const = 0;
    virtual std::unique_ptr<IPbrirDat> createPbrirDat(const std::string& path) const = 0;
    // A copy of this factory, for readers that keep one beyond their construction.
    virtual std::unique_ptr<IFactory> clone() const = 0;
};

}  // namespace quolt::vellserial
