#pragma once

#include "engine/setups/SpeakerSetups.h"
#include "engine/IEngine.h"
#include "engine/params/IParameterSpecSet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quolt::mirova
{

// The loudspeakers a setup may have at most: one channel-state parameter each.
inline constexpr int maxChannelCount = static_cast<int>(engine::maximumChannelCount);

// The 25 parameters of the plug-in. Built once on the message thread; afterwards the spec list is
// read-only, and only the audio thread applies messages (which may fill the head-rotation
// collector). Not copyable: the head-rotation apply functions refer to this set's collector.
class ParameterSpecSet final : public IParameterSpecSet
{
public:
    // setupNames: choices of "setup"; hpcModelNames: choices of "hpc_model", already sorted.
    ParameterSpecSet(std::vector<std::string> setupNames, std::vector<std::string> hpcModelNames);
    ParameterSpecSet(const ParameterSpecSet&) = delete;
    ParameterSpecSet& operator=(const ParameterSpecSet&) = delete;

    const core::ParameterSpec& getParameterSpec(std::uint64_t idHash) const override;
    void onAllParameterSpecs(const std::function<void(const core::ParameterSpec&)>& visit) const override;
    core::HeadRotationParameterHashes getHeadRotationParameterHashes() const override;

private:
    core::HeadRotationParameterHashes headRotationHashes;
    core::HeadRotationMessageCollector headRotationCollector;
    std::vector<std::unique_ptr<core::ParameterSpec>> specs;
};

// The positions hosts see for a choice of count entries. A host cannot normalise a one-position
// choice (its range is empty), so fewer than two entries are shown as two positions.
std::size_t hostChoiceCount(std::size_t count);

// The headphone model an "hpc_model" position selects: a position past the list (the second one
// of a one-model list) selects the last model. Empty when there is no model.
std::string selectHpcModel(const std::vector<std::string>& models, unsigned long index);

// The "hpc_model" position to restore from a saved position and the saved model name, if any: the
// saved position while it is one hosts know and still selects the saved model; else the named
// model's position; else the default model (0). A state saved with another catalogue thus never
// points past the list, and a model that moved is found by its name.
unsigned long restoreHpcModelIndex(const std::vector<std::string>& models, float savedIndex,
                                   const std::optional<std::string>& savedName);

// The choices of "setup": each setup name with every "_" shown as "." ("7_1_4" is "7.1.4").
std::vector<std::string> makeSetupDisplayNames(const std::vector<engine::SpeakerSetup>& setups);

// The plug-in version as a host parameter version hint: "a.b.c" gives a * 100000 + b * 1000 + c.
// Anything but three decimal numbers (minor below 100, patch below 1000, so that hints stay distinct)
// raises std::runtime_error "Cannot extract a proper version number".
int computeParameterVersionHint(const std::string& version);

}
