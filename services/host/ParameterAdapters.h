#pragma once

#include "core/IValues.h"
#include "core/ConcurrentListeners.h"
#include "engine/IEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quolt::mirova
{

// Observable values backed by one host parameter of the tree. Each registers with the tree for its
// id for exactly its lifetime and forwards changes synchronously on the thread that made them (the
// tree only reports real changes), also while values are made, destroyed or listened to on another
// thread: the tree calls a member made before registration and removed before anything else goes,
// which forwards through Derived's static forward (no virtual call on a half-made object) to
// ConcurrentListeners. Writes notify the host, so hosts record automation. The id must name a
// parameter of the tree; addListener raises std::length_error beyond maxListeners.
template <typename Interface, typename Derived>
class ParameterAdapter : public Interface
{
public:
    using Listener = typename Interface::Listener;
    static constexpr std::size_t maxListeners = 8;

    ParameterAdapter(juce::AudioProcessorValueTreeState& state_, const std::string& id_)
        : state(state_), id(id_), parameter(findParameter(state_, id_)), hostListener(*this)
    {
        state.addParameterListener(id, &hostListener);
    }
    ~ParameterAdapter() override { state.removeParameterListener(id, &hostListener); }
    ParameterAdapter(const ParameterAdapter&) = delete;
    ParameterAdapter& operator=(const ParameterAdapter&) = delete;

    void addListener(Listener* listener) override
    {
        if (!listeners.add(listener))
            throw std::length_error("too many listeners for parameter " + id.toStdString());
    }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    static juce::RangedAudioParameter& findParameter(juce::AudioProcessorValueTreeState& state, const std::string& id)
    {
        if (auto* found = state.getParameter(juce::String(id)))
            return *found;
        throw std::invalid_argument("no host parameter " + id);
    }

    class HostListener final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit HostListener(ParameterAdapter& owner_) : owner(owner_) {}
        void parameterChanged(const juce::String& parameterId, float newValue) override
        {
            if (parameterId == owner.id)
                owner.listeners.call([&](auto& listener) { Derived::forward(listener, newValue); });
        }

    private:
        ParameterAdapter& owner;
    };

    juce::AudioProcessorValueTreeState& state;
    // A juce::String made once: comparing with it on the audio thread allocates nothing.
    const juce::String id;

protected:
    float getPlainValue() const { return parameter.convertFrom0to1(parameter.getValue()); }
    void setPlainValue(float value) { parameter.setValueNotifyingHost(parameter.convertTo0to1(value)); }
    unsigned long getChoiceCount() const
    {
        return static_cast<unsigned long>(parameter.getNormalisableRange().end) + 1;
    }

    juce::RangedAudioParameter& parameter;

private:
    core::ConcurrentListeners<Listener, maxListeners> listeners;
    HostListener hostListener;
};

class BoolParameter final : public ParameterAdapter<core::IBoolValue, BoolParameter>
{
public:
    using ParameterAdapter::ParameterAdapter;
    bool get() const override { return getPlainValue() != 0.0f; }
    void set(bool value) override { setPlainValue(value ? 1.0f : 0.0f); }
    void toggle() override { set(!get()); }

private:
    friend ParameterAdapter;
    static void forward(Listener& listener, float newValue) { listener.valueChanged(newValue != 0.0f); }
};

class ChoiceParameter final : public ParameterAdapter<core::IChoiceValue<unsigned long>, ChoiceParameter>
{
public:
    using ParameterAdapter::ParameterAdapter;
    unsigned long get() const override { return static_cast<unsigned long>(getPlainValue()); }
    void set(unsigned long index) override { setPlainValue(static_cast<float>(index)); }
    unsigned long size() const override { return getChoiceCount(); }

private:
    friend ParameterAdapter;
    static void forward(Listener& listener, float newValue)
    {
        listener.valueChanged(static_cast<unsigned long>(newValue));
    }
};

class ChannelStateChoiceParameter final
    : public ParameterAdapter<core::IChoiceValue<engine::ChannelState>, ChannelStateChoiceParameter>
{
public:
    using ParameterAdapter::ParameterAdapter;
    engine::ChannelState get() const override { return toState(getPlainValue()); }
    void set(engine::ChannelState state) override { setPlainValue(static_cast<float>(state)); }
    unsigned long size() const override { return getChoiceCount(); }

private:
    friend ParameterAdapter;
    static void forward(Listener& listener, float newValue)
    {
        listener.valueChanged(toState(newValue));
    }
    static engine::ChannelState toState(float value)
    {
        return static_cast<engine::ChannelState>(static_cast<unsigned>(value));
    }
};

class IntParameter final : public ParameterAdapter<core::IIntParameter, IntParameter>
{
public:
    using ParameterAdapter::ParameterAdapter;
    int get() const override { return static_cast<int>(getPlainValue()); }
    void set(int value) override { setPlainValue(static_cast<float>(value)); }
    void beginValueChange() override
    {
        parameter.beginChangeGesture();
        beingChanged = true;
    }
    void endValueChange() override
    {
        parameter.endChangeGesture();
        beingChanged = false;
    }
    bool isValueBeingChanged() const override { return beingChanged; }

private:
    friend ParameterAdapter;
    static void forward(Listener& listener, float newValue) { listener.valueChanged(static_cast<int>(newValue)); }

    bool beingChanged = false;
};

}
