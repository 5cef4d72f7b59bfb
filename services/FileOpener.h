#pragma once

#include "core/IWidgets.h"

#include <string>

namespace quolt::mirova {

// Opens an existing file (not a folder) in the system's default application; anything else is
// ignored.
class FileOpener final : public core::IFileOpener {
public:
    void open(const std::string& path) const override;
};

} // namespace quolt::mirova
