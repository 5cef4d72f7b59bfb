#pragma once

#include "vellUI/core/ComponentManager.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::vellUI {

// A design document whose numbers do not fit the reader: which tool wrote it, and which component
// failed.
class FileCompatibilityException : public std::out_of_range {
public:
    FileCompatibilityException(std::string applicationName, std::string applicationVersion,
        std::string componentName, std::string componentTypeName);

    const std::string applicationName;
    const std::string applicationVersion;
    const std::string componentName;
    const std::string componentTypeName;
};

class IComponentSerializer {
public:
    virtual ~IComponentSerializer() = default;
    // Fills the manager from a design document; one result per component, in document order.
    virtual std::vector<core::Result> deserialize(const std::string& xml) = 0;
    // The manager's content as a design document written by that application and version.
    virtual std::string serialize(const std::string& applicationName, const std::string& version) = 0;
};

// Reads and writes design documents. Reading throws std::runtime_error for a text that is no
// design document and for an unknown type name, and FileCompatibilityException for a number that
// does not fit its field (the components before it stay in the manager).
class ComponentSerializer final : public IComponentSerializer {
public:
    explicit ComponentSerializer(core::IComponentManager& manager);

    std::vector<core::Result> deserialize(const std::string& xml) override;
    std::string serialize(const std::string& applicationName, const std::string& version) override;

private:
    core::IComponentManager& manager;
};

} // namespace quolt::vellUI
