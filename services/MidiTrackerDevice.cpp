#include "services/MidiTrackerDevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace quolt::mirova {

namespace {

class SystemMidiTrackerDevice final : public IMidiTrackerDevice, private juce::MidiInputCallback {
public:
    ~SystemMidiTrackerDevice() override { close(); }

    std::vector<std::string> availableInputs() const override
    {
        std::vector<std::string> names;
        for (const auto& device : juce::MidiInput::getAvailableDevices())
            names.push_back(device.name.toStdString());
        return names;
    }

    std::string open(const std::string& name, Handler newHandler) override
    {
        close();
        handler = std::move(newHandler);
        for (const auto& device : juce::MidiInput::getAvailableDevices()) {
            if (device.name.toStdString() != name)
                continue;
            input = juce::MidiInput::openDevice(device.identifier, this);
            if (input == nullptr)
                return "MIDI input \"" + name + "\" cannot be opened";
            for (const auto& out : juce::MidiOutput::getAvailableDevices()) {
                if (out.name == device.name) {
                    output = juce::MidiOutput::openDevice(out.identifier);
                    break;
                }
            }
            input->start();
            return {};
        }
        return "MIDI input \"" + name + "\" is not connected";
    }

    void close() override
    {
        if (input != nullptr)
            input->stop();
        input.reset();
        output.reset();
    }

    bool isOpen() const override { return input != nullptr; }

    void send(std::span<const std::uint8_t> message) override
    {
        if (output != nullptr && !message.empty())
            output->sendMessageNow(juce::MidiMessage(message.data(), static_cast<int>(message.size())));
    }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        handler(std::span<const std::uint8_t>(message.getRawData(), static_cast<std::size_t>(message.getRawDataSize())));
    }

    Handler handler;
    std::unique_ptr<juce::MidiInput> input;
    std::unique_ptr<juce::MidiOutput> output;
};

} // namespace

std::unique_ptr<IMidiTrackerDevice> makeSystemMidiTrackerDevice() { return std::make_unique<SystemMidiTrackerDevice>(); }

} // namespace quolt::mirova
