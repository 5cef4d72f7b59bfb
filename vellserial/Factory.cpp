/*
 * Builds each reader and HRIR set as a new object owned by the caller. The HPC and PBRIR readers
 * get this factory by reference, the HRIR reader gets an owned clone, and a reader opens its file
 * through createFStream.
 */
#include "vellserial/Factory.h"

#include "vellserial/HpcDat.h"
#include "vellserial/HrirDat.h"
#include "vellserial/Ifstream.h"
#include "vellserial/PbrirDat.h"

namespace quolt::vellserial
{

std::unique_ptr<IHpcDat> Factory::createHpcDat(const std::string& path) const
{
    return std::make_unique<HpcDat>(path, *this);
}

std::unique_ptr<IHrirDat> Factory::createHrirDat(const std::string& path, int sampleRate) const
{
    return std::make_unique<HrirDat>(path, sampleRate, clone());
}

std::unique_ptr<IHrirSet> Factory::createHrirSet(int id, std::string name, unsigned long resolution,
                                                 std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs,
                                                 std::vector<int> itds) const
{
    return std::make_unique<HrirSet>(id, std::move(name), resolution, std::move(hrirs), std::move(itds));
}

std::unique_ptr<Ifstream> Factory::createFStream() const
{
    // The fstream type from Ifstream.h, reading the local file system.
    return std::make_unique<fstream>();
}

std::unique_ptr<IPbrirDat> Factory::createPbrirDat(const std::string& path) const
{
    return std::make_unique<PbrirDat>(path, *this);
}

std::unique_ptr<IFactory> Factory::clone() const
{
    return std::make_unique<Factory>(*this);
}

}  // namespace quolt::vellserial
