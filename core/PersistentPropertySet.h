#pragma once

#include "core/HeadTracker.h"
#include "core/IServices.h"
#include "core/ListenerList.h"
#include "core/IValues.h"
#include "engine/Latency.h"

#include <memory>
#include <vector>

namespace quolt::mirova::core {

class IFactory;

// The head tracker's options as one value: notifies when a set changes any of them.
class TrackerSettingsValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(const TrackerSettings& settings) = 0;
    };

    const TrackerSettings& get() const { return settings; }
    void set(const TrackerSettings& newSettings);
    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    TrackerSettings settings;
    ListenerList<Listener> listeners;
};

// The per-user settings, shared by all instances through the preferences file.
class IPersistentPropertySet {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void propertySetChanged() = 0;
    };

    virtual ~IPersistentPropertySet() = default;
    virtual IFloatValue& getScaleFactorValue() const = 0;
    virtual IBoolValue& getTooltipsEnabledValue() const = 0;
    virtual IBoolValue& getRoomViewEnabledValue() const = 0;
    virtual IBoolValue& getLFEGainBoostEnabledValue() const = 0;
    virtual IIntValue& getItdScaleFactorValue() const = 0;
    virtual IFloatValue& getHeadCircumferenceValue() const = 0;
    virtual IFloatValue& getIntertragusDistanceValue() const = 0;
    virtual IChoiceValue<Unit>& getUnitChoiceValue() const = 0;
    // The largest internal block in samples ("Latency"), one of engine::latencyChoices; read when
    // the host prepares the plug-in.
    virtual IIntValue& getLatencyValue() const = 0;
    virtual TrackerSettingsValue& getTrackerSettingsValue() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Reads and writes the preferences file. One exists per process.
class IPreferenceHandler {
public:
    virtual ~IPreferenceHandler() = default;
    virtual bool isAvailable() const = 0;
    virtual void createOnDisk() const = 0;
    virtual void load(IPersistentPropertySet& set) const = 0;
    virtual void save(const IPersistentPropertySet& set) const = 0;
};

// Any change of any of the values tells every listener once.
class PersistentPropertySet final : public IPersistentPropertySet,
                                    private TrackerSettingsValue::Listener,
                                    private IFloatValue::Listener,
                                    private IBoolValue::Listener,
                                    private IIntValue::Listener,
                                    private IChoiceValue<Unit>::Listener {
public:
    static constexpr float defaultScaleFactor = 1.0f;
    static constexpr bool defaultTooltipsEnabled = true;
    static constexpr bool defaultRoomViewEnabled = false;
    static constexpr bool defaultLfeGainBoostEnabled = false;
    static constexpr int defaultItdScaleFactor = 100;
    static constexpr float defaultHeadCircumference = 61.0f;
    static constexpr float defaultIntertragusDistance = 15.5f;
    static constexpr int defaultLatency = static_cast<int>(engine::defaultLatency);

    explicit PersistentPropertySet(const IFactory& factory);
    ~PersistentPropertySet() override;

    IFloatValue& getScaleFactorValue() const override { return *scaleFactor; }
    IBoolValue& getTooltipsEnabledValue() const override { return *tooltipsEnabled; }
    IBoolValue& getRoomViewEnabledValue() const override { return *roomViewEnabled; }
    IBoolValue& getLFEGainBoostEnabledValue() const override { return *lfeGainBoostEnabled; }
    IIntValue& getItdScaleFactorValue() const override { return *itdScaleFactor; }
    IFloatValue& getHeadCircumferenceValue() const override { return *headCircumference; }
    IFloatValue& getIntertragusDistanceValue() const override { return *intertragusDistance; }
    IChoiceValue<Unit>& getUnitChoiceValue() const override { return *unitChoice; }
    IIntValue& getLatencyValue() const override { return *latency; }
    TrackerSettingsValue& getTrackerSettingsValue() const override { return *trackerSettings; }
    void addListener(IPersistentPropertySet::Listener* listener) override;
    void removeListener(IPersistentPropertySet::Listener* listener) override;

private:
    void valueChanged(float) override { notify(); }
    void valueChanged(bool) override { notify(); }
    void valueChanged(int) override { notify(); }
    void valueChanged(Unit) override { notify(); }
    void valueChanged(const TrackerSettings&) override { notify(); }
    void notify();

    std::unique_ptr<IFloatValue> scaleFactor;
    std::unique_ptr<IBoolValue> tooltipsEnabled;
    std::unique_ptr<IBoolValue> roomViewEnabled;
    std::unique_ptr<IBoolValue> lfeGainBoostEnabled;
    std::unique_ptr<IIntValue> itdScaleFactor;
    std::unique_ptr<IFloatValue> headCircumference;
    std::unique_ptr<IFloatValue> intertragusDistance;
    std::unique_ptr<IChoiceValue<Unit>> unitChoice;
    std::unique_ptr<IIntValue> latency;
    std::unique_ptr<TrackerSettingsValue> trackerSettings = std::make_unique<TrackerSettingsValue>();
    std::vector<IPersistentPropertySet::Listener*> listeners;
};

// Loads the set from the file (or writes the defaults to a new file) and then saves the whole set
// on every change. Loading happens before listening, so it causes no save.
class PreferenceSynchronizer final : public ISynchronizer, public IPersistentPropertySet::Listener {
public:
    PreferenceSynchronizer(IPersistentPropertySet& set, IPreferenceHandler& handler);
    ~PreferenceSynchronizer() override;

    void propertySetChanged() override;

private:
    IPersistentPropertySet& set;
    IPreferenceHandler& handler;
};

} // namespace quolt::mirova::core
