#include "core/PersistentPropertySet.h"

#include "core/IFactory.h"
#include "core/Values.h"

#include <algorithm>

namespace quolt::mirova::core {

PersistentPropertySet::PersistentPropertySet(const IFactory& factory)
    : scaleFactor(factory.createFloatValue(float(defaultScaleFactor))),
      tooltipsEnabled(factory.createBoolValue(bool(defaultTooltipsEnabled))),
      roomViewEnabled(factory.createBoolValue(bool(defaultRoomViewEnabled))),
      lfeGainBoostEnabled(std::make_unique<ConcurrentBoolValue>(bool(defaultLfeGainBoostEnabled))),
      itdScaleFactor(std::make_unique<ConcurrentIntValue>(int(defaultItdScaleFactor))),
      headCircumference(factory.createFloatValue(float(defaultHeadCircumference))),
      intertragusDistance(factory.createFloatValue(float(defaultIntertragusDistance))),
      unitChoice(factory.createUnitChoiceValue()),
      latency(std::make_unique<ConcurrentIntValue>(int(defaultLatency)))
{
    scaleFactor->addListener(this);
    tooltipsEnabled->addListener(this);
    roomViewEnabled->addListener(this);
    lfeGainBoostEnabled->addListener(this);
    itdScaleFactor->addListener(this);
    headCircumference->addListener(this);
    intertragusDistance->addListener(this);
    unitChoice->addListener(this);
    latency->addListener(this);
    trackerSettings->addListener(this);
}

PersistentPropertySet::~PersistentPropertySet()
{
    scaleFactor->removeListener(this);
    tooltipsEnabled->removeListener(this);
    roomViewEnabled->removeListener(this);
    lfeGainBoostEnabled->removeListener(this);
    itdScaleFactor->removeListener(this);
    headCircumference->removeListener(this);
    intertragusDistance->removeListener(this);
    unitChoice->removeListener(this);
    latency->removeListener(this);
    trackerSettings->removeListener(this);
}

void TrackerSettingsValue::set(const TrackerSettings& newSettings)
{
    if (newSettings == settings)
        return;
    settings = newSettings;
    listeners.call([this](Listener& l) { l.valueChanged(settings); });
}

void PersistentPropertySet::addListener(IPersistentPropertySet::Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void PersistentPropertySet::removeListener(IPersistentPropertySet::Listener* listener)
{
    std::erase(listeners, listener);
}

void PersistentPropertySet::notify()
{
    // A copy: a listener may deregister while being told.
    const auto current = listeners;
    for (IPersistentPropertySet::Listener* listener : current) {
        listener->propertySetChanged();
    }
}

PreferenceSynchronizer::PreferenceSynchronizer(IPersistentPropertySet& set_, IPreferenceHandler& handler_)
    : set(set_), handler(handler_)
{
    if (handler.isAvailable()) {
        handler.load(set);
    } else {
        handler.createOnDisk();
        handler.save(set);
    }
    set.addListener(this);
}

PreferenceSynchronizer::~PreferenceSynchronizer() { set.removeListener(this); }

void PreferenceSynchronizer::propertySetChanged() { handler.save(set); }

} // namespace quolt::mirova::core
