#pragma once

#include "core/EngineHandler.h"
#include "core/PersistentPropertySet.h"
#include "engine/setups/SpeakerSetups.h"
#include "services/HeadTracking.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace quolt::mirova
{

// The holders through which the editor and its presenters reach the processor's parts.
class IAudioProcessorValueTreeStateHolder
{
public:
    virtual ~IAudioProcessorValueTreeStateHolder() = default;
    virtual juce::AudioProcessorValueTreeState& getAudioProcessorValueTreeState() = 0;
};

class IPersistentPropertySetHolder
{
public:
    virtual ~IPersistentPropertySetHolder() = default;
    virtual core::IPersistentPropertySet& getPersistentPropertySet() = 0;
};

class ISettingsPropertiesHolder : public IAudioProcessorValueTreeStateHolder, public IPersistentPropertySetHolder
{
};

class IHeadTrackingHolder
{
public:
    virtual ~IHeadTrackingHolder() = default;
    virtual HeadTracking& getHeadTracking() = 0;
};

class ISpeakerSetupsHolder
{
public:
    virtual ~ISpeakerSetupsHolder() = default;
    virtual const std::vector<engine::SpeakerSetup>& getSpeakerSetups() const = 0;
};

class IAudioStateHolder
{
public:
    virtual ~IAudioStateHolder() = default;
    virtual core::IBoolValue& getIsAudioConfigurationValidValue() = 0;
    virtual core::IIntValue& getInputChannelCountValue() = 0;
};

class IProcessor : public ISettingsPropertiesHolder,
                   public core::IAnalyzerHolder,
                   public IHeadTrackingHolder,
                   public ISpeakerSetupsHolder,
                   public IAudioStateHolder
{
};

}
