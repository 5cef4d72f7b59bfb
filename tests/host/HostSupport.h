#pragma once

// What the host tests share: loading the built VST3 as a DAW does, proposing layouts, finding
// parameters and pointing the plug-in at a data folder.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// JUCE's own dispatcher (juce_events, Linux); the test's JUCE has no modal loops to run a timed one.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace quolt::mirova::test
{

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::PluginDescription* descriptionOut = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, VESKA_VST3_BUNDLE);
    if (descriptions.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << VESKA_VST3_BUNDLE << ", found " << descriptions.size();
        return nullptr;
    }
    if (descriptionOut != nullptr)
        *descriptionOut = *descriptions[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription(*descriptions[0], 48000.0, 512, error);
    EXPECT_TRUE(instance != nullptr) << error;
    return instance;
}

inline juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

inline juce::AudioProcessorParameter* hostedParameter(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // A JUCE VST3 plug-in's parameter id is the hash of its text id.
    const juce::String vst3Id(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == vst3Id)
                return parameter;
    ADD_FAILURE() << "no parameter " << id;
    return nullptr;
}

// The plug-in's own parameters, without the bypass parameter the VST3 wrapper adds.
inline std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            parameters.push_back(parameter);
    return parameters;
}

// The component state inside JUCE's hosted VST3 state (base64 in a "VST3PluginState" document).
inline juce::MemoryBlock componentState(const juce::MemoryBlock& hosted)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hosted.getData(), static_cast<int>(hosted.getSize())))
        if (const auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

inline juce::MemoryBlock hostedState(const juce::MemoryBlock& component)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock hosted;
    juce::AudioProcessor::copyXmlToBinary(state, hosted);
    return hosted;
}

// The processor's own block: JUCE's VST3 wrapper appends its private data after it, ended by a
// 64-bit size and the text "JUCEPrivateData" (and preceded by a 64-bit zero).
inline juce::MemoryBlock processorBlock(const juce::MemoryBlock& component)
{
    const juce::String marker("JUCEPrivateData");
    const auto markerSize = static_cast<size_t>(marker.length());
    const auto* bytes = static_cast<const char*>(component.getData());
    auto size = component.getSize();
    if (size >= markerSize + 16 && juce::String::fromUTF8(bytes + size - markerSize, static_cast<int>(markerSize)) == marker)
    {
        const auto privateSize = static_cast<size_t>(juce::ByteOrder::littleEndianInt64(bytes + size - markerSize - 8));
        size -= markerSize + 8 + privateSize + 8;
    }
    return juce::MemoryBlock(bytes, size);
}

inline juce::MemoryBlock makeBlock(const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356); // "VC2!"
    out.writeInt(static_cast<int>(xmlText.getNumBytesAsUTF8()));
    out.write(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// The saved state seen through the host, as the processor's XML (null if the block is malformed).
inline std::unique_ptr<juce::XmlElement> savedXml(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hosted;
    plugin.getStateInformation(hosted);
    const auto block = processorBlock(componentState(hosted));
    if (block.getSize() <= 9)
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                                 static_cast<int>(block.getSize()) - 9));
}

// Delivers the host's messages (and the plug-in's, which reach the host's loop through its run
// loop) for the given time.
inline void dispatchMessagesFor(int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// The process's resident memory (VmRSS).
inline double residentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// The plug-in reads the data folder each time an instance is made (and an engine is built): points
// it at another folder for one scope.
class ScopedDataFolder
{
public:
    explicit ScopedDataFolder(const std::filesystem::path& folder) : previous(std::getenv("VESKA_DATA_DIR"))
    {
        setenv("VESKA_DATA_DIR", folder.c_str(), 1);
    }
    ~ScopedDataFolder() { setenv("VESKA_DATA_DIR", previous.c_str(), 1); }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

private:
    std::string previous;
};

}
