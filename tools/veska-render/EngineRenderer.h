#pragma once

// The engine behind the plug-in's parameter path: values become id-hash messages, queued and
// applied through the parameter set's apply functions before each block, as the plug-in's
// engine handler does on its audio thread. Offline equals real time because both run the same
// messages through the same set into the same engine.

#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/IParameterSpecSet.h"
#include "tools/veska-render/Options.h"
#include "tools/veska-render/RenderLoop.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

// The embedded speaker setups in the channel order of the mix.
std::vector<engine::SpeakerSetup> loadSpeakerSetups(ChannelOrder order);

class EngineRenderer final : public IBlockRenderer {
public:
    EngineRenderer(std::unique_ptr<engine::IEngine> engine, const IParameterSpecSet& specs);

    // Queues a value for the parameter id; applied before the next block.
    void queue(const core::Message& message);
    // Queues yaw, pitch and roll, in that order, as the head-rotation synchronizer sends them.
    void setHeadRotation(const Rotation& rotation) override;
    void process(float** channels, unsigned long numSamples) override;

    engine::IEngine& engine() { return *engine_; }

private:
    std::unique_ptr<engine::IEngine> engine_;
    const IParameterSpecSet& specs_;
    core::HeadRotationParameterHashes rotationHashes_;
    std::vector<core::Message> pending_;
};

// Parameter values chosen on the command line, by parameter id ("ambience", "channel_3_state",
// …). Ids left out keep their default. setupIndex and hpcModelIndex are the choice indices.
struct ParameterChoices {
    std::map<std::string, float> values;
};
ParameterChoices parameterChoices(const RenderOptions& options, unsigned long setupIndex, unsigned long hpcModelIndex,
                                  const std::vector<unsigned long>& soloChannels,
                                  const std::vector<unsigned long>& muteChannels);

// The messages a freshly built engine handler queues, in set order: every spec's value (the
// choice where given, else the spec's default), except yaw, pitch and roll, which only move
// together as a head rotation. Throws std::invalid_argument for an id the set lacks.
std::vector<core::Message> initialMessages(const IParameterSpecSet& specs, const ParameterChoices& choices);

// Queues what a render with these options starts from: the initial messages, then the fixed
// head rotation (--yaw, --pitch, --roll; an angle left out is 0) when one is given.
// Throws std::invalid_argument when a channel is both soloed and muted.
void queueRenderOptions(EngineRenderer& renderer, const IParameterSpecSet& specs, const RenderOptions& options,
                        unsigned long setupIndex, unsigned long hpcModelIndex,
                        const std::vector<unsigned long>& soloChannels, const std::vector<unsigned long>& muteChannels);

}  // namespace quolt::mirova::offline
