#pragma once

#include "vellserial/path/IPath.h"

#include <string>

namespace quolt::mirova::core
{

// The data directory: $VESKA_DATA_DIR when set and non-empty; otherwise on Linux
// $XDG_DATA_HOME/Veltran/VESKA (XDG_DATA_HOME defaulting to ~/.local/share) and on macOS
// "/Library/Application Support/Veltran/VESKA". The environment is read once, when a Path is
// constructed without a directory.
class Path final : public engine::IPath, public core::IPath
{
public:
    Path();
    explicit Path(std::string directory);

    std::string getHpcDatFilePath() const override;
    std::string getHrirDatFilePath() const override;
    std::string getPbrirDatFilePath(int sampleRate) const override;
    std::string getHeadMeasurementDocPath() const override;

    const std::string& getDirectory() const { return directory; }

    static std::string defaultDataDirectory();

private:
    std::string join(const std::string& fileName) const;

    std::string directory;
};

}  // namespace quolt::mirova::core
