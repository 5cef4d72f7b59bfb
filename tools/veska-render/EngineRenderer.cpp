#include "tools/veska-render/EngineRenderer.h"

#include "engine/params/ParameterIds.h"
#include "engine/setups/SpeakerSetupTexts.h"

#include <stdexcept>

namespace quolt::mirova::offline {

std::vector<engine::SpeakerSetup> loadSpeakerSetups(ChannelOrder order)
{
    const std::string_view text = order == ChannelOrder::Logic    ? resources::speaker_setups_logic_yml
                                  : order == ChannelOrder::Reaper ? resources::speaker_setups_reaper_yml
                                                                  : resources::speaker_setups_yml;
    return engine::parseSpeakerSetups(std::string(text));
}

EngineRenderer::EngineRenderer(std::unique_ptr<engine::IEngine> engine, const IParameterSpecSet& specs)
    : engine_(std::move(engine)), specs_(specs), rotationHashes_(specs.getHeadRotationParameterHashes())
{
    pending_.reserve(1024);
}

void EngineRenderer::queue(const core::Message& message)
{
    pending_.push_back(message);
}

void EngineRenderer::setHeadRotation(const Rotation& rotation)
{
    queue({rotationHashes_.yaw, rotation.yaw});
    queue({rotationHashes_.pitch, rotation.pitch});
    queue({rotationHashes_.roll, rotation.roll});
}

void EngineRenderer::process(float** channels, unsigned long numSamples)
{
    for (const core::Message& message : pending_)
        specs_.getParameterSpec(message.idHash).apply(*engine_, message);
    pending_.clear();
    engine_->process(channels, numSamples, false);
}

ParameterChoices parameterChoices(const RenderOptions& options, unsigned long setupIndex, unsigned long hpcModelIndex,
                                  const std::vector<unsigned long>& soloChannels,
                                  const std::vector<unsigned long>& muteChannels)
{
    ParameterChoices choices;
    auto& v = choices.values;
    v[params::setup] = static_cast<float>(setupIndex);
    v[params::hpcModel] = static_cast<float>(hpcModelIndex);
    for (unsigned long channel : soloChannels)
        v[params::channelState(channel + 1)] = static_cast<float>(engine::ChannelState::Solo);
    for (unsigned long channel : muteChannels) {
        const std::string id = params::channelState(channel + 1);
        if (v.count(id))
            throw std::invalid_argument("channel " + std::to_string(channel + 1) + " is both soloed and muted");
        v[id] = static_cast<float>(engine::ChannelState::Mute);
    }
    if (options.hpcFilterOn)
        v[params::hpcFilter] = *options.hpcFilterOn ? 1.0f : 0.0f;
    if (options.hpcLowShelfDb)
        v[params::hpcLowShelf] = *options.hpcLowShelfDb;
    if (options.hpcHighShelfDb)
        v[params::hpcHighShelf] = *options.hpcHighShelfDb;
    if (options.ambience)
        v[params::ambience] = static_cast<float>(*options.ambience);
    if (options.itdScalePercent)
        v[params::itdScaleFactor] = static_cast<float>(*options.itdScalePercent);
    if (options.masterGainDb)
        v[params::masterGain] = *options.masterGainDb;
    if (options.lfeBoost)
        v[params::lfeLevel] = 1.0f;
    if (options.downmix)
        v[params::bypassDownMix] = 1.0f;
    return choices;
}

namespace {

float defaultValue(const core::ParameterSpec& spec)
{
    if (auto* s = dynamic_cast<const core::ParameterSpecInt*>(&spec))
        return static_cast<float>(s->defaultValue);
    if (auto* s = dynamic_cast<const core::ParameterSpecFloat*>(&spec))
        return s->defaultValue;
    if (auto* s = dynamic_cast<const core::ParameterSpecChoice*>(&spec))
        return static_cast<float>(s->defaultIndex);
    if (auto* s = dynamic_cast<const core::ParameterSpecBool*>(&spec))
        return s->defaultValue ? 1.0f : 0.0f;
    return 0.0f;
}

}  // namespace

std::vector<core::Message> initialMessages(const IParameterSpecSet& specs, const ParameterChoices& choices)
{
    const core::HeadRotationParameterHashes rotation = specs.getHeadRotationParameterHashes();
    std::vector<core::Message> messages;
    size_t used = 0;
    specs.onAllParameterSpecs([&](const core::ParameterSpec& spec) {
        if (spec.idHash == rotation.yaw || spec.idHash == rotation.pitch || spec.idHash == rotation.roll)
            return;
        const auto chosen = choices.values.find(spec.id);
        used += chosen != choices.values.end();
        messages.push_back({spec.idHash, chosen != choices.values.end() ? chosen->second : defaultValue(spec)});
    });
    if (used != choices.values.size())
        for (const auto& choice : choices.values) {
            const std::string& id = choice.first;
            bool known = false;
            specs.onAllParameterSpecs([&](const core::ParameterSpec& spec) { known = known || spec.id == id; });
            if (!known)
                throw std::invalid_argument("no parameter \"" + id + "\"");
        }
    return messages;
}

void queueRenderOptions(EngineRenderer& renderer, const IParameterSpecSet& specs, const RenderOptions& options,
                        unsigned long setupIndex, unsigned long hpcModelIndex,
                        const std::vector<unsigned long>& soloChannels, const std::vector<unsigned long>& muteChannels)
{
    const ParameterChoices choices = parameterChoices(options, setupIndex, hpcModelIndex, soloChannels, muteChannels);
    for (const core::Message& message : initialMessages(specs, choices))
        renderer.queue(message);
    if (options.yawDeg || options.pitchDeg || options.rollDeg)
        renderer.setHeadRotation({options.yawDeg.value_or(0.0f), options.pitchDeg.value_or(0.0f),
                                  options.rollDeg.value_or(0.0f)});
}

}  // namespace quolt::mirova::offline
