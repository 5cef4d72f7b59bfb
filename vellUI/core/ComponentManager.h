#pragma once

#include "vellUI/core/ComponentPropertySet.h"

#include <optional>
#include <string>
#include <vector>

namespace quolt::vellUI::core {

// Read access to the model of a design document.
class IComponentReader {
public:
    virtual ~IComponentReader() = default;
    virtual const std::vector<ComponentPropertySet>& get() const = 0;
    virtual const CanvasPropertySet& getCanvasPropertySet() const = 0;
};

class IComponentManager : public IComponentReader {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void componentsCleared() = 0;
        virtual void componentAdded(const ComponentPropertySet& properties) = 0;
        virtual void canvasPropertySetChanged(const CanvasPropertySet& canvas) = 0;
        virtual void visibilityChanged(const std::string& uuid, bool visible) = 0;
        virtual void enablementChanged(const std::string& uuid, bool enabled) = 0;
        virtual void previewModeChanged(bool enabled) = 0;
    };

    virtual void setCanvasPropertySet(const CanvasPropertySet& canvas) = 0;
    virtual void add(const ComponentPropertySet& properties) = 0;
    virtual void setVisibility(const std::string& uuid, bool visible) = 0;
    virtual void setEnablement(const std::string& uuid, bool enabled) = 0;
    virtual void clear() = 0;
    virtual bool isPreviewModeEnabled() const = 0;
    virtual void setPreviewModeEnabled(bool enabled) = 0;
    virtual bool isAspectRatioLockEnabled() const = 0;
    virtual void setAspectRatioLockEnabled(bool enabled) = 0;
    virtual float getAspectRatio() const = 0;
    virtual void setAspectRatio(float ratio) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// The ordered widget records of one view, its canvas and the layout tool's flags. Filled once when
// a view is built and only read afterwards. Listeners are told after each change, in the order
// they were added.
class ComponentManager final : public IComponentManager {
public:
    const std::vector<ComponentPropertySet>& get() const override;
    const CanvasPropertySet& getCanvasPropertySet() const override;
    void setCanvasPropertySet(const CanvasPropertySet& canvas) override;
    void add(const ComponentPropertySet& properties) override;
    void setVisibility(const std::string& uuid, bool visible) override;
    void setEnablement(const std::string& uuid, bool enabled) override;
    void clear() override;
    bool isPreviewModeEnabled() const override;
    void setPreviewModeEnabled(bool enabled) override;
    bool isAspectRatioLockEnabled() const override;
    void setAspectRatioLockEnabled(bool enabled) override;
    float getAspectRatio() const override;
    void setAspectRatio(float ratio) override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

    // The position of the record with that uuid, if there is one.
    std::optional<std::size_t> getComponentIndex(const std::string& uuid) const;

private:
    template <class Call>
    void notify(Call&& call);

    std::vector<ComponentPropertySet> components;
    CanvasPropertySet canvas;
    bool previewMode = false;
    bool aspectRatioLock = true;
    float aspectRatio = 0.0f;
    std::vector<Listener*> listeners;
};

} // namespace quolt::vellUI::core
