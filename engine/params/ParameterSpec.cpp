/*
 * Builds the parameter descriptions: each kind's constructor fixes its ParameterType and forwards
 * id, name, unit, host flag and apply function to the base, which derives idHash from the id.
 * HeadRotationMessageCollector keeps yaw, pitch and roll across calls until a full triple is
 * present. truncateToInt turns message floats into ints without reaching an undefined conversion.
 */
#include "engine/params/ParameterSpec.h"

#include "engine/params/ParameterIdHash.h"

#include <cmath>
#include <limits>

namespace quolt::mirova::core
{

// idHash hashes the member id, not the moved-from argument id_. This works only because id is
// declared before idHash in ParameterSpec and members are initialised in declaration order.
ParameterSpec::ParameterSpec(std::string id_, std::string name_, ParameterType type_, std::string unit_,
                             bool notHostParameter_, ApplyFunction apply_)
    : id(std::move(id_)),
      name(std::move(name_)),
      idHash(hashParameterId(id)),
      type(type_),
      unit(std::move(unit_)),
      notHostParameter(notHostParameter_),
      apply(std::move(apply_))
{
}

ParameterSpecInt::ParameterSpecInt(std::string id, std::string name, std::int32_t minimum_, std::int32_t maximum_,
                                   std::int32_t defaultValue_, std::string unit, bool notHostParameter,
                                   ApplyFunction apply)
    : ParameterSpec(std::move(id), std::move(name), ParameterType::Integer, std::move(unit), notHostParameter,
                    std::move(apply)),
      minimum(minimum_),
      maximum(maximum_),
      defaultValue(defaultValue_)
{
}

ParameterSpecFloat::ParameterSpecFloat(std::string id, std::string name, float minimum_, float maximum_,
                                       float defaultValue_, float skew_, std::string unit, bool notHostParameter,
                                       ApplyFunction apply)
    : ParameterSpec(std::move(id), std::move(name), ParameterType::Float, std::move(unit), notHostParameter,
                    std::move(apply)),
      minimum(minimum_),
      maximum(maximum_),
      defaultValue(defaultValue_),
      skew(skew_)
{
}

// A choice has no unit, so an empty one is passed. The stored defaultIndex is not compared with
// the number of choices here.
ParameterSpecChoice::ParameterSpecChoice(std::string id, std::string name, std::vector<std::string> choices_,
                                         std::uint64_t defaultIndex_, bool notHostParameter, ApplyFunction apply)
    : ParameterSpec(std::move(id), std::move(name), ParameterType::Choice, "", notHostParameter, std::move(apply)),
      choices(std::move(choices_)),
      defaultIndex(defaultIndex_)
{
}

ParameterSpecBool::ParameterSpecBool(std::string id, std::string name, bool defaultValue_, bool notHostParameter,
                                     ApplyFunction apply)
    : ParameterSpec(std::move(id), std::move(name), ParameterType::Boolean, "", notHostParameter, std::move(apply)),
      defaultValue(defaultValue_)
{
}

// Example: yaw 40, then roll -5, each return nothing; pitch 10 then returns {40, 10, -5}. A second
// yaw that arrives before the triple is complete overwrites the waiting one.
std::optional<HeadRotation> HeadRotationMessageCollector::collect(std::uint64_t idHash, float value) noexcept
{
    if (idHash == hashes.yaw)
        yaw = value;
    else if (idHash == hashes.pitch)
        pitch = value;
    else if (idHash == hashes.roll)
        roll = value;

    if (!yaw || !pitch || !roll)
        return std::nullopt;
    const HeadRotation rotation{*yaw, *pitch, *roll};
    // Emptying the slots makes the next rotation wait for new values of all three angles, not just
    // the one that changed.
    yaw.reset();
    pitch.reset();
    roll.reset();
    return rotation;
}

int truncateToInt(float value) noexcept
{
    // NaN must not reach the cast, whose result would be undefined.
    if (std::isnan(value))
        return 0;
    // 2147483648 is 2^31, one past the int maximum, and no float at or above it converts. The
    // largest float below it, 2147483520, converts exactly.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    // -2^31 is exactly the int minimum, so this branch covers that value and everything below it.
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}
