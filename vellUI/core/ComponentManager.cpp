/*
 * Keeps one view's widget records, its canvas and the layout tool's flags in memory, and tells
 * registered listeners after each change. Each mutator updates its state first and then calls
 * notify, so a listener that reads the manager back sees the new values. setVisibility and
 * setEnablement find a record by uuid with a linear scan and do nothing when none matches.
 */
#include "vellUI/core/ComponentManager.h"

#include <algorithm>

namespace quolt::vellUI::core {

template <class Call>
void ComponentManager::notify(Call&& call)
{
    // A copy, so that a listener may remove itself while being told.
    const auto current = listeners;
    // Listeners are called in the order they were added; one added during the walk is not told of
    // this change.
    for (auto* listener : current)
        call(*listener);
}

const std::vector<ComponentPropertySet>& ComponentManager::get() const
{
    return components;
}

const CanvasPropertySet& ComponentManager::getCanvasPropertySet() const
{
    return canvas;
}

void ComponentManager::setCanvasPropertySet(const CanvasPropertySet& newCanvas)
{
    canvas = newCanvas;
    notify([&](Listener& l) { l.canvasPropertySetChanged(canvas); });
}

void ComponentManager::add(const ComponentPropertySet& properties)
{
    components.push_back(properties);
    // Listeners receive the copy now stored at the back of the vector, not the caller's argument.
    notify([&](Listener& l) { l.componentAdded(components.back()); });
}

void ComponentManager::setVisibility(const std::string& uuid, bool visible)
{
    const auto index = getComponentIndex(uuid);
    // An unknown uuid changes nothing and notifies no one.
    if (!index)
        return;
    components[*index].isVisible = visible;
    notify([&](Listener& l) { l.visibilityChanged(uuid, visible); });
}

void ComponentManager::setEnablement(const std::string& uuid, bool enabled)
{
    const auto index = getComponentIndex(uuid);
    if (!index)
        return;
    components[*index].isEnabled = enabled;
    notify([&](Listener& l) { l.enablementChanged(uuid, enabled); });
}

void ComponentManager::clear()
{
    components.clear();
    // Only the records are dropped; the canvas, preview mode and aspect-ratio settings keep their
    // values.
    notify([](Listener& l) { l.componentsCleared(); });
}

bool ComponentManager::isPreviewModeEnabled() const
{
    return previewMode;
}

void ComponentManager::setPreviewModeEnabled(bool enabled)
{
    previewMode = enabled;
    notify([&](Listener& l) { l.previewModeChanged(enabled); });
}

bool ComponentManager::isAspectRatioLockEnabled() const
{
    return aspectRatioLock;
}

void ComponentManager::setAspectRatioLockEnabled(bool enabled)
{
    // Unlike the other setters, the aspect-ratio lock and ratio setters notify no listener.
    aspectRatioLock = enabled;
}

float ComponentManager::getAspectRatio() const
{
    return aspectRatio;
}

void ComponentManager::setAspectRatio(float ratio)
{
    aspectRatio = ratio;
}

void ComponentManager::addListener(Listener* listener)
{
    // Null pointers and repeats are ignored, so each listener is told once per change.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ComponentManager::removeListener(Listener* listener)
{
    // Removing a listener that was never added leaves the list unchanged.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::optional<std::size_t> ComponentManager::getComponentIndex(const std::string& uuid) const
{
    // add does not check uuids, so with duplicates the first record in the list wins here.
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i].uuid == uuid)
            return i;
    return std::nullopt;
}

} // namespace quolt::vellUI::core
