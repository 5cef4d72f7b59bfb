#pragma once

#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "core/ViewPresenters.h"

#include <functional>
#include <memory>
#include <string>

// The settings overlay's ITD tools: the scale factor's field, buttons and dummy head, the head
// measurements in centimetres or inches, and the calculator that derives the factor from them.

namespace quolt::mirova::core {

// " cm" for metric, " in" otherwise.
std::string getUnitString(Unit unit);
// Multiplier from centimetres to the unit.
float fromCentimetres(Unit unit);

// The ITD scale factor (percent, 70 to 130) of a head with the given circumference and
// intertragus distance in the given unit.
int calculateItdScaleFactor(float headCircumference, float intertragusDistance, Unit unit);

class ITDCalculatorPresenter final : public ButtonClickPresenter {
public:
    ITDCalculatorPresenter(std::unique_ptr<ITextButton> button, const IFloatValue& headCircumference,
                           const IFloatValue& intertragusDistance, IIntValue& itdScaleFactor,
                           IChoiceValue<Unit>& unit);

private:
    void buttonClicked() override;

    const IFloatValue& headCircumference;
    const IFloatValue& intertragusDistance;
    IIntValue& itdScaleFactor;
    IChoiceValue<Unit>& unit;
};

// A length field in the current unit; a unit switch converts the stored length and the field's
// range, which is given in centimetres.
class ConvertibleLengthPresenter final : public IPresenter,
                                         public ISlider::Listener,
                                         public IFloatValue::Listener,
                                         public IChoiceValue<Unit>::Listener {
public:
    ConvertibleLengthPresenter(std::unique_ptr<IValueField> field, IFloatValue& length, IChoiceValue<Unit>& unit,
                               float minimumCm, float maximumCm);
    ~ConvertibleLengthPresenter() override;

    void sliderValueChanged(float value) override;
    void valueChanged(float value) override;
    void valueChanged(Unit value) override;

private:
    void showUnit(Unit value);

    std::unique_ptr<IValueField> field;
    IFloatValue& length;
    IChoiceValue<Unit>& unit;
    float minimumCm;
    float maximumCm;
};

// Forwards a toggle's state to a callback.
class UnitChoiceListener final : public IToggleButton::Listener {
public:
    explicit UnitChoiceListener(std::function<void(bool)> callback);

    void buttonToggled(bool on) override;

private:
    std::function<void(bool)> callback;
};

// The "cm" and "in" toggles: exactly the current unit's toggle is on; clicking either toggle
// selects its unit when it turns on and the other unit when it turns off.
class UnitPresenter final : public IPresenter, public IChoiceValue<Unit>::Listener {
public:
    UnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle, std::unique_ptr<IToggleButton> inchToggle,
                  IChoiceValue<Unit>& unit);
    ~UnitPresenter() override;

    void valueChanged(Unit value) override;

private:
    std::unique_ptr<IToggleButton> centimetreToggle;
    std::unique_ptr<IToggleButton> inchToggle;
    IChoiceValue<Unit>& unit;
    UnitChoiceListener centimetreListener;
    UnitChoiceListener inchListener;
};

// A fixed length of the reference head, shown with one decimal in the current unit.
class HeadMeasurementPresenter final : public IPresenter, public IChoiceValue<Unit>::Listener {
public:
    HeadMeasurementPresenter(std::unique_ptr<ILabel> label, IChoiceValue<Unit>& unit, float lengthCm);
    ~HeadMeasurementPresenter() override;

    void valueChanged(Unit value) override;

private:
    std::unique_ptr<ILabel> label;
    IChoiceValue<Unit>& unit;
    float lengthCm;
};

// The factor's value field; typed fractions are truncated.
class ITDValueFieldPresenter final : public IPresenter, public ISlider::Listener, public IIntValue::Listener {
public:
    ITDValueFieldPresenter(std::unique_ptr<ISlider> field, IIntValue& itdScaleFactor);
    ~ITDValueFieldPresenter() override;

    void sliderValueChanged(float value) override;
    void valueChanged(int value) override;

private:
    std::unique_ptr<ISlider> field;
    IIntValue& itdScaleFactor;
};

// A button that sets the factor from its current value on each click.
class ITDButtonPresenter : public ButtonClickPresenter {
protected:
    ITDButtonPresenter(std::unique_ptr<ITextButton> button, IIntValue& itdScaleFactor);
    virtual int next(int current) const = 0;

private:
    void buttonClicked() override;

    IIntValue& itdScaleFactor;
};

class ITDIncrementButtonPresenter final : public ITDButtonPresenter {
public:
    ITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button, IIntValue& itdScaleFactor);

private:
    int next(int current) const override;
};

class ITDDecrementButtonPresenter final : public ITDButtonPresenter {
public:
    ITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button, IIntValue& itdScaleFactor);

private:
    int next(int current) const override;
};

class ITDResetButtonPresenter final : public ITDButtonPresenter {
public:
    ITDResetButtonPresenter(std::unique_ptr<ITextButton> button, IIntValue& itdScaleFactor);

private:
    int next(int current) const override;
};

// The dummy head shows the factor and sets it when dragged.
class ITDQH40Presenter final : public IPresenter, public IQH40::Listener, public IIntValue::Listener {
public:
    ITDQH40Presenter(std::unique_ptr<IQH40> head, IIntValue& itdScaleFactor);
    ~ITDQH40Presenter() override;

    void itdValueChanged(int value) override;
    void valueChanged(int value) override;

private:
    std::unique_ptr<IQH40> head;
    IIntValue& itdScaleFactor;
};

} // namespace quolt::mirova::core
