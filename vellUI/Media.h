#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quolt::vellUI::media {

// Files embedded at build time, found by their original file name ("main.xml", "cog.svg",
// "FiraSans_400Regular.ttf"). The bytes live as long as the program.
struct Blob {
    const void* data = nullptr;
    int size = 0;
};

std::optional<Blob> find(std::string_view fileName);

// The text of an embedded design document ("main", "settings", "warning", "info"); empty when
// the build carries no such document.
std::string_view design(std::string_view name);

} // namespace quolt::vellUI::media
