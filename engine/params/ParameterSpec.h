#pragma once

#include "engine/IEngine.h"
#include "engine/params/Message.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quolt::mirova::core
{

enum class ParameterType : int
{
    Integer = 0,
    Float = 1,
    Choice = 2,
    Boolean = 3
};

// Applies one message to an engine. Runs on the audio thread: must not allocate, lock or throw.
using ApplyFunction = std::function<void(engine::IManipulator&, const Message&)>;

// One parameter, described once: its host face and how its value reaches the engine.
struct ParameterSpec
{
    virtual ~ParameterSpec() = default;

    std::string id;          // also the host parameter id
    std::string name;        // shown by the host
    std::uint64_t idHash;    // key of every message for this parameter
    ParameterType type;
    std::string unit;        // "dB", "%", "degree" or empty
    bool notHostParameter;   // true: no host parameter is made for it
    ApplyFunction apply;

protected:
    ParameterSpec(std::string id, std::string name, ParameterType type, std::string unit, bool notHostParameter,
                  ApplyFunction apply);
};

struct ParameterSpecInt : ParameterSpec
{
    ParameterSpecInt(std::string id, std::string name, std::int32_t minimum, std::int32_t maximum,
                     std::int32_t defaultValue, std::string unit, bool notHostParameter, ApplyFunction apply);
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
};

struct ParameterSpecFloat : ParameterSpec
{
    ParameterSpecFloat(std::string id, std::string name, float minimum, float maximum, float defaultValue, float skew,
                       std::string unit, bool notHostParameter, ApplyFunction apply);
    float minimum;
    float maximum;
    float defaultValue;
    float skew;
};

struct ParameterSpecChoice : ParameterSpec
{
    ParameterSpecChoice(std::string id, std::string name, std::vector<std::string> choices, std::uint64_t defaultIndex,
                        bool notHostParameter, ApplyFunction apply);
    std::vector<std::string> choices;
    std::uint64_t defaultIndex;
};

struct ParameterSpecBool : ParameterSpec
{
    ParameterSpecBool(std::string id, std::string name, bool defaultValue, bool notHostParameter, ApplyFunction apply);
    bool defaultValue;
};

// The id hashes of "yaw", "pitch" and "roll", in that order.
struct HeadRotationParameterHashes
{
    std::uint64_t yaw;
    std::uint64_t pitch;
    std::uint64_t roll;
};

struct HeadRotation
{
    float yaw;
    float pitch;
    float roll;
};

// Gathers yaw, pitch and roll messages; a rotation is complete once each has arrived since the
// last complete one. Audio thread; no allocation.
class HeadRotationMessageCollector
{
public:
    explicit HeadRotationMessageCollector(HeadRotationParameterHashes hashes) : hashes(hashes) {}

    // Stores value in the slot of idHash (other hashes store nothing). When all three slots are
    // filled, returns the triple and empties the slots.
    std::optional<HeadRotation> collect(std::uint64_t idHash, float value) noexcept;

private:
    HeadRotationParameterHashes hashes;
    std::optional<float> yaw;
    std::optional<float> pitch;
    std::optional<float> roll;
};

// Truncates toward zero as an integer parameter or choice index does; NaN gives 0 and values beyond
// the int range saturate, so no float reaches an undefined conversion.
int truncateToInt(float value) noexcept;

}
