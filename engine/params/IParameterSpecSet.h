#pragma once

#include "engine/params/ParameterSpec.h"

#include <cstdint>
#include <functional>

namespace quolt::mirova
{

class IParameterSpecSet
{
public:
    virtual ~IParameterSpecSet() = default;

    // Linear search in set order; an unknown hash raises std::out_of_range "no such parameter spec".
    virtual const core::ParameterSpec& getParameterSpec(std::uint64_t idHash) const = 0;

    // Visits every spec in set order (which is also the host parameter order).
    virtual void onAllParameterSpecs(const std::function<void(const core::ParameterSpec&)>& visit) const = 0;

    virtual core::HeadRotationParameterHashes getHeadRotationParameterHashes() const = 0;
};

}
