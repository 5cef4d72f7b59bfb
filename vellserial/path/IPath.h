#pragma once

// Locations of the data files and of the head-measurement document. The engine asks through
// engine::IPath, the control layer through core::IPath; core::Path implements both.

#include <string>

namespace quolt::mirova::engine
{

class IPath
{
public:
    virtual ~IPath() = default;
    virtual std::string getHpcDatFilePath() const = 0;
    virtual std::string getHrirDatFilePath() const = 0;
    // File of one sample rate; the caller passes the host rate truncated to an integer.
    virtual std::string getPbrirDatFilePath(int sampleRate) const = 0;
    virtual std::string getHeadMeasurementDocPath() const = 0;
};

}  // namespace quolt::mirova::engine

namespace quolt::mirova::core
{

class IPath
{
public:
    virtual ~IPath() = default;
    virtual std::string getHpcDatFilePath() const = 0;
    virtual std::string getHrirDatFilePath() const = 0;
    virtual std::string getPbrirDatFilePath(int sampleRate) const = 0;
    virtual std::string getHeadMeasurementDocPath() const = 0;
};

}  // namespace quolt::mirova::core
