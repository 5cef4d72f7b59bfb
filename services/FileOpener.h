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

// A web page opened in the default browser. Only http and https addresses open; anything else
// (including no address) does nothing.
class WebPage final : public core::IUrl {
public:
    explicit WebPage(std::string url);
    void launch() const override;

private:
    std::string url;
};

} // namespace quolt::mirova
