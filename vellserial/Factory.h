/*
 * Default IFactory for the readers: each create method returns a new, caller-owned object, and
 * clone gives a separate Factory that a reader can keep.
 */
#pragma once

#include "vellserial/IFactory.h"

namespace quolt::vellserial
{

// Reads from the file system (fstream). Override createFStream to serve bytes from elsewhere.
class Factory : public IFactory
{
public:
    std::unique_ptr<IHpcDat> createHpcDat(const std::string& path) const override;
    std::unique_ptr<IHrirDat> createHrirDat(const std::string& path, int sampleRate) const override;
    std::unique_ptr<IHrirSet> createHrirSet(int id, std::string name, unsigned long resolution,
                                            std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs,
                                            std::vector<int> itds) const override;
    // The point where readers get their input stream, so overriding it changes where their bytes
    // come from.
    std::unique_ptr<Ifstream> createFStream() const override;
    std::unique_ptr<IPbrirDat> createPbrirDat(const std::string& path) const override;
    std::unique_ptr<IFactory> clone() const override;
};

}  // namespace quolt::vellserial
