#pragma once

#include <stdexcept>
#include <string>

namespace talm {

// Thrown when a type is used outside the conditions its operation is defined for.
class WrongUsageException : public std::runtime_error {
public:
    explicit WrongUsageException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace talm
