#pragma once

#include "core/IServices.h"
#include "engine/IEngine.h"

#include <string>
#include <vector>

// What a presenter may do to a control and which events it hears from it. Adapters set state
// without calling the control's own listeners, except where noted on the operation.

namespace quolt::mirova::core {

// Visual state of a button: 0 normal, 1 over (hovering), 2 down (pressed).
enum class ButtonState : int { Normal = 0, Over = 1, Down = 2 };

struct Size {
    int width = 0;
    int height = 0;
};

class IShowable {
public:
    virtual ~IShowable() = default;
    virtual void setVisibility(bool visible) = 0;
};

class IEnableable {
public:
    virtual ~IEnableable() = default;
    virtual void setEnabled(bool enabled) = 0;
};

class ITextSettable {
public:
    virtual void setText(const std::string& text) = 0;
    virtual ~ITextSettable() = default;
};

class ILabel : public ITextSettable, public IShowable {};

class IPositionable {
public:
    virtual ~IPositionable() = default;
    virtual void setX(int x) = 0;
    virtual void setY(int y) = 0;
    virtual int getX() = 0;
    virtual int getY() = 0;
};

// Child operations address a direct child by component name and throw std::runtime_error
// "No such component" when there is none.
class IComponent : public IPositionable, public IEnableable {
public:
    virtual int getExplicitFocusOrder(const std::string& childName) = 0;
    virtual void setExplicitFocusOrder(const std::string& childName, int order) = 0;
    virtual void setComponentTitle(const std::string& childName, const std::string& title) = 0;
};

class IButton {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void buttonClicked() = 0;
        virtual void buttonStateChanged(ButtonState state) = 0;
    };
    virtual ~IButton() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual ButtonState getState() const = 0;
    // Reports buttonStateChanged at once when the state differs.
    virtual void setState(ButtonState state) = 0;
};

class ITextButton : public IButton, public IEnableable {
public:
    virtual void setText(const std::string& text) = 0;
};

class IToggleButton {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // After each click, with the toggle state after it.
        virtual void buttonToggled(bool on) = 0;
    };
    virtual ~IToggleButton() = default;
    virtual void setToggleState(bool on) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IMomentaryButton {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // On mouse-up of the left or the right button; other buttons report nothing.
        virtual void buttonLeftClicked() = 0;
        virtual void buttonRightClicked() = 0;
    };
    virtual ~IMomentaryButton() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class ITernaryButton : public IEnableable {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void ternaryStateChanged(engine::ChannelState state) = 0;
    };
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // Reports ternaryStateChanged at once when the state differs.
    virtual void setState(engine::ChannelState state) = 0;
};

class ITernaryLight {
public:
    virtual ~ITernaryLight() = default;
    virtual void setState(unsigned long state) = 0;
    virtual void setHelpText(const std::string& text) = 0;
};

class ISlider {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void sliderValueChanged(float value) = 0;
    };
    virtual ~ISlider() = default;
    virtual float get() const = 0;
    // Reports sliderValueChanged later, from the message loop, when the value differs.
    virtual void set(float value) = 0;
    virtual void setRange(float minimum, float maximum) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IValueField : public ISlider {
public:
    virtual void setUnit(const std::string& unit) = 0;
};

class IDropDownMenu {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // Zero-based; all ones when nothing is selected.
        virtual void selectionChanged(unsigned long index) = 0;
    };
    virtual ~IDropDownMenu() = default;
    // Replaces the items, with none selected.
    virtual void setItems(const std::vector<std::string>& items) = 0;
    // Zero-based; an index past the items selects none.
    virtual void setSelectedIndex(unsigned long index) = 0;
    virtual void setItemEnabled(unsigned long index, bool enabled) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Positions between the meter's minimum and maximum: the bar is clamped to both, the indicator only
// limited to the maximum. The warning colour of the indicator line is vivid red.
class IMeter {
public:
    virtual ~IMeter() = default;
    virtual float getBar() const = 0;
    virtual void setBar(float value) = 0;
    virtual float getIndicator() const = 0;
    virtual void setIndicator(float value) = 0;
    virtual void setBarAndIndicator(float bar, float indicator) = 0;
    virtual void showWarningColor(bool warning) = 0;
};

class IClickable {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // On mouse-down, mouse-up or both, as the adapter's trigger mode (0, 1, 2) says.
        virtual void clicked() = 0;
    };
    virtual ~IClickable() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class ITextEditor : public IEnableable {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void textChanged(const std::string& text) = 0;
        // Return pressed or keyboard focus lost.
        virtual void textFinalized(const std::string& text) = 0;
    };
    virtual std::string getText() const = 0;
    // Reports textChanged later, from the message loop, when the text differs.
    virtual void setText(const std::string& text) = 0;
    virtual void clear() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IPinger {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void pinged() = 0;
    };
    virtual ~IPinger() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IUrl {
public:
    virtual ~IUrl() = default;
    virtual void launch() const = 0;
};

class IFileOpener {
public:
    virtual ~IFileOpener() = default;
    virtual void open(const std::string& path) const = 0;
};

class IScaleComponent {
public:
    virtual ~IScaleComponent() = default;
    virtual void setScale(float scale) = 0;
};

class IConstrainedResizeComponent {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void resized(Size size) = 0;
    };
    virtual ~IConstrainedResizeComponent() = default;
    virtual void setAspectRatio(float ratio) = 0;
    virtual void setSizeLimits(Size minimum, Size maximum) = 0;
    virtual void setSize(Size size) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IScreenSizeChangeNotifier : public IPresenter {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void screenSizeChanged(Size size) = 0;
    };
    virtual Size getCurrentScreenSize() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// ---- Settings-overlay widgets ----

// The dummy head that shows and sets the ITD scale factor (percent).
class IQH40 {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void itdValueChanged(int value) = 0;
    };
    virtual ~IQH40() = default;
    // Shows the value at once without reporting it back; equal values change nothing.
    virtual void set(int value) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace quolt::mirova::core
