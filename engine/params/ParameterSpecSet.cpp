/*
 * Builds the plug-in's parameter specs in host order and pairs each with an apply function that
 * turns a Message into an engine call; lookups then scan the list by id hash. The yaw, pitch and
 * roll specs share one apply function that captures the address of the set's own
 * HeadRotationMessageCollector, so those three share its state. Free helpers map hpc_model
 * positions to models and back when the model catalogue changes, turn setup names into display
 * names, and turn the version string into a host version hint.
 */
#include "engine/params/ParameterSpecSet.h"

#include "engine/params/ParameterIdHash.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace quolt::mirova
{
namespace
{

using core::Message;
using engine::IManipulator;

// Larger pieces would make two versions share a hint (or overflow it).
constexpr int maximumVersionPiece[3] = {20000, 99, 999};

}

// headRotationHashes is declared before headRotationCollector, so the collector is built from
// hashes that are already computed.
ParameterSpecSet::ParameterSpecSet(std::vector<std::string> setupNames, std::vector<std::string> hpcModelNames)
    : headRotationHashes{core::hashParameterId(params::yaw), core::hashParameterId(params::pitch),
                         core::hashParameterId(params::roll)},
      headRotationCollector(headRotationHashes)
{
    using namespace core;

    // Ids and names count channels from 1, while the engine index counts from 0, so
    // channel_12_state sets index 11.
    for (int channel = 1; channel <= maxChannelCount; ++channel)
    {
        const auto index = static_cast<unsigned long>(channel - 1);
        // Choice positions follow engine::channelStateNames, so the message value, truncated to an
        // int, is cast directly to ChannelState.
        specs.push_back(std::make_unique<ParameterSpecChoice>(
            params::channelState(static_cast<std::size_t>(channel)), "Channel " + std::to_string(channel) + " State",
            std::vector<std::string>(engine::channelStateNames.begin(), engine::channelStateNames.end()), 0, false,
            [index](IManipulator& engine, const Message& message) {
                // Negative values wrap to large states, which the engine ignores.
                engine.setChannelState(index,
                                       static_cast<engine::ChannelState>(static_cast<unsigned>(truncateToInt(message.value))));
            }));
    }

    // A change of either rebuilds the engine; the running engine has nothing to apply.
    const ApplyFunction rebuildsEngine = [](IManipulator&, const Message&) {};
    // The name lists are used as given, and position 0 is the default of both choices.
    specs.push_back(std::make_unique<ParameterSpecChoice>(params::setup, "Setup", std::move(setupNames), 0, false, rebuildsEngine));
    specs.push_back(
        std::make_unique<ParameterSpecChoice>(params::hpcModel, "HPC Model", std::move(hpcModelNames), 0, false, rebuildsEngine));

    // Booleans arrive as 0 or 1, and any value above 0 counts as on.
    specs.push_back(std::make_unique<ParameterSpecBool>(
        params::hpcFilter, "HPC Filter On/Off", true, false,
        [](IManipulator& engine, const Message& message) { engine.setHpcFilterOn(message.value > 0); }));
    // Both shelves take their range and default from params::hpcShelfDb, which is where the editor
    // also reads its limits.
    specs.push_back(std::make_unique<ParameterSpecFloat>(
        params::hpcLowShelf, "HPC LS", params::hpcShelfDb.minimum, params::hpcShelfDb.maximum,
        params::hpcShelfDb.defaultValue, 1.0f, "dB", false,
        [](IManipulator& engine, const Message& message) { engine.setHpcLowshelfGain(message.value); }));
    specs.push_back(std::make_unique<ParameterSpecFloat>(
        params::hpcHighShelf, "HPC HS", params::hpcShelfDb.minimum, params::hpcShelfDb.maximum,
        params::hpcShelfDb.defaultValue, 1.0f, "dB", false,
        [](IManipulator& engine, const Message& message) { engine.setHpcHighshelfGain(message.value); }));
    // Integer values are truncated toward zero, not rounded: 37.9 gives 37 and -37.9 gives -37.
    specs.push_back(std::make_unique<ParameterSpecInt>(
        params::ambience, "Ambience", params::ambienceRange.minimum, params::ambienceRange.maximum,
        params::ambienceRange.defaultValue, "", false,
        [](IManipulator& engine, const Message& message) { engine.setAmbience(truncateToInt(message.value)); }));
    // The true flag means no host parameter is made for it, but a message that carries its hash
    // still reaches setItdScaleFactor.
    specs.push_back(std::make_unique<ParameterSpecInt>(
        params::itdScaleFactor, "ITD Scale Factor", params::itdScalePercent.minimum,
        params::itdScalePercent.maximum, params::itdScalePercent.defaultValue, "%", true,
        [](IManipulator& engine, const Message& message) { engine.setItdScaleFactor(truncateToInt(message.value)); }));
    specs.push_back(std::make_unique<ParameterSpecFloat>(
        params::masterGain, "Master Gain", params::masterGainDb.minimum, params::masterGainDb.maximum,
        params::masterGainDb.defaultValue, 1.0f, "dB", false,
        [](IManipulator& engine, const Message& message) { engine.setMasterGain(message.value); }));

    // The engine turns the head only once yaw, pitch and roll have each arrived.
    const ApplyFunction collectHeadRotation = [collector = &headRotationCollector](IManipulator& engine,
                                                                                  const Message& message) {
        // collect returns a rotation only on the message that completes the triple. Every other
        // angle message just fills its slot and makes no engine call.
        if (const auto rotation = collector->collect(message.idHash, message.value))
            engine.setHeadRotation(rotation->yaw, rotation->pitch, rotation->roll);
    };
    constexpr auto angles = params::headAngleDegrees;
    specs.push_back(std::make_unique<ParameterSpecInt>(params::yaw, "Yaw", angles.minimum, angles.maximum,
                                                         angles.defaultValue, "degree", false, collectHeadRotation));
    // Pitch and roll are not host parameters, yet they feed the same collector, so no rotation is
    // applied until messages for them have arrived.
    specs.push_back(std::make_unique<ParameterSpecInt>(params::pitch, "Pitch", angles.minimum, angles.maximum,
                                                         angles.defaultValue, "degree", true, collectHeadRotation));
    specs.push_back(std::make_unique<ParameterSpecInt>(params::roll, "Roll", angles.minimum, angles.maximum,
                                                         angles.defaultValue, "degree", true, collectHeadRotation));

    specs.push_back(std::make_unique<ParameterSpecBool>(
        params::lfeLevel, "+10dB LFE Level", false, false,
        [](IManipulator& engine, const Message& message) { engine.setLfe10DbGainEnabled(message.value > 0); }));
    specs.push_back(std::make_unique<ParameterSpecBool>(
        params::bypassDownMix, "Bypass/Downmix", false, false,
        [](IManipulator& engine, const Message& message) { engine.setItuDownMixEnabled(message.value > 0); }));
}

// Compares hashes only and never hashes or builds strings, so a lookup does not allocate. It
// throws only when no spec matches.
const core::ParameterSpec& ParameterSpecSet::getParameterSpec(std::uint64_t idHash) const
{
    for (const auto& spec : specs)
        if (spec->idHash == idHash)
            return *spec;
    throw std::out_of_range("no such parameter spec");
}

void ParameterSpecSet::onAllParameterSpecs(const std::function<void(const core::ParameterSpec&)>& visit) const
{
    for (const auto& spec : specs)
        visit(*spec);
}

core::HeadRotationParameterHashes ParameterSpecSet::getHeadRotationParameterHashes() const
{
    return headRotationHashes;
}

// 0 or 1 entries give 2 positions; 3 entries give 3.
std::size_t hostChoiceCount(std::size_t count)
{
    return std::max<std::size_t>(count, 2);
}

std::string selectHpcModel(const std::vector<std::string>& models, unsigned long index)
{
    // With no models there is nothing to select, so any index gives the empty string.
    if (models.empty())
        return {};
    // Clamps to the last model: with {"C", "B", "A"}, index 7 gives "A".
    return models[std::min<std::size_t>(index, models.size() - 1)];
}

// Example with {"C", "B", "A"}: saved position 0 named "B" is a known position, but position 0
// selects "C", so the name search finds "B" at 1.
unsigned long restoreHpcModelIndex(const std::vector<std::string>& models, float savedIndex,
                                   const std::optional<std::string>& savedName)
{
    // A whole-number position hosts know; NaN fails every comparison.
    const bool known = savedIndex >= 0.0f && savedIndex < static_cast<float>(hostChoiceCount(models.size()))
                       && savedIndex == std::floor(savedIndex);
    // An unknown position becomes 0 only as a placeholder; in that case only the name search or
    // the final fallback can return a value.
    const auto index = known ? static_cast<unsigned long>(savedIndex) : 0ul;
    // With a one-model list, position 1 is kept, because selectHpcModel clamps it to the only
    // model and the name still matches.
    if (known && (!savedName || selectHpcModel(models, index) == *savedName))
        return index;
    // On an empty list, or when the name is gone, the search fails and the default 0 is returned.
    if (savedName)
        if (const auto found = std::find(models.begin(), models.end(), *savedName); found != models.end())
            return static_cast<unsigned long>(found - models.begin());
    return 0;
}

std::vector<std::string> makeSetupDisplayNames(const std::vector<engine::SpeakerSetup>& setups)
{
    std::vector<std::string> names;
    // One name per setup, in the same order, so setup positions and display positions agree.
    names.reserve(setups.size());
    for (const auto& setup : setups)
    {
        std::string name = setup.name;
        // Each underscore is replaced on its own, so "a__b" gives "a..b".
        std::replace(name.begin(), name.end(), '_', '.');
        names.push_back(std::move(name));
    }
    return names;
}

int computeParameterVersionHint(const std::string& version)
{
    int numbers[3] = {};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true)
    {
        // find returns npos for the last piece, and min turns that into the end of the string.
        const std::size_t end = std::min(version.find('.', start), version.size());
        int number = 0;
        const char* first = version.data() + start;
        const char* last = version.data() + end;
        // from_chars skips no whitespace and accepts a leading minus sign, so " 1" fails to parse
        // while "-5" parses and is then rejected below.
        const auto [rest, error] = std::from_chars(first, last, number);
        // first == last rejects empty pieces, as in "" or "1..2". rest != last rejects trailing
        // text, as in "2b". count == 3 rejects a fourth piece. The limit rejects "1.100.0".
        if (first == last || error != std::errc() || rest != last || count == 3 || number < 0 ||
            number > maximumVersionPiece[count])
            throw std::runtime_error("Cannot extract a proper version number");
        numbers[count++] = number;
        if (end == version.size())
            break;
        start = end + 1;
    }
    // Fewer than three pieces, as in "1.5", leave the loop without an error, so the count is
    // checked here.
    if (count != 3)
        throw std::runtime_error("Cannot extract a proper version number");
    // The limits keep the sum inside int and the pieces apart: 20000.99.999 gives 2000099999,
    // which is below 2147483647, and 1.5.2 gives 105002.
    return numbers[0] * 100000 + numbers[1] * 1000 + numbers[2];
}

}
