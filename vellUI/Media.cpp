/*
 * Looks up files embedded at build time by their original file name, scanning the generated
 * resource tables in order, and hands design documents back as text views over those embedded
 * bytes.
 */
#include "vellUI/Media.h"

#include <VellUIMedia.h>

namespace quolt::vellUI::media {

std::optional<Blob> find(std::string_view fileName)
{
    for (int i = 0; i < VellUIMedia::namedResourceListSize; ++i) {
        if (fileName == VellUIMedia::originalFilenames[i]) {
            int size = 0;
            const char* data = VellUIMedia::getNamedResource(VellUIMedia::namedResourceList[i], size);
            // A matching name whose resource gives null data is skipped, and the scan goes on to
            // later entries.
            if (data != nullptr)
                return Blob{data, size};
        }
    }
    return std::nullopt;
}

std::string_view design(std::string_view name)
{
    // Design documents are stored under the bare name plus ".xml", so "main" looks up "main.xml".
    const auto blob = find(std::string(name) + ".xml");
    if (!blob)
        return {};
    return {static_cast<const char*>(blob->data), static_cast<size_t>(blob->size)};
}

} // namespace quolt::vellUI::media
