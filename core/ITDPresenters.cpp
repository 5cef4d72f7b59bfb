#include "core/ITDPresenters.h"

#include "core/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quolt::mirova::core {

namespace ITD = Constants::ITD;

std::string getUnitString(Unit unit) { return unit == Unit::Metric ? ITD::metricUnit : ITD::imperialUnit; }

float fromCentimetres(Unit unit) { return unit == Unit::Metric ? 1.0f : ITD::inchesPerCentimetre; }

int calculateItdScaleFactor(float headCircumference, float intertragusDistance, Unit unit)
{
    const float toCentimetres = unit == Unit::Metric ? 1.0f : ITD::centimetresPerInch;
    const double it = intertragusDistance * toCentimetres;
    const double hc = headCircumference * toCentimetres;

    // Regression over measured heads, pulled towards 1.15 near the largest measured head.
    const double p = -9.705 - 0.1461 * it + 0.3919 * hc - 0.006202 * it * it + 0.005966 * it * hc
        - 0.004066 * hc * hc;
    const double w = std::exp(-((it - 21.1) * (it - 21.1) + (hc - 64.7) * (hc - 64.7)) / 32.0);
    const double r = p + (1.15 - p) * w;

    double v = 100.0 * r;
    if (r > 1.3) {
        v = ITD::maximum;
    }
    // Written so that a NaN (lengths that are not numbers) also gives the minimum.
    if (!(r >= 0.7)) {
        v = ITD::minimum;
    }
    return static_cast<int>(v + std::copysign(0.49999999999999994, v));
}

ITDCalculatorPresenter::ITDCalculatorPresenter(std::unique_ptr<ITextButton> button_,
                                               const IFloatValue& headCircumference_,
                                               const IFloatValue& intertragusDistance_, IIntValue& itdScaleFactor_,
                                               IChoiceValue<Unit>& unit_)
    : ButtonClickPresenter(std::move(button_)), headCircumference(headCircumference_),
      intertragusDistance(intertragusDistance_), itdScaleFactor(itdScaleFactor_), unit(unit_)
{
}

void ITDCalculatorPresenter::buttonClicked()
{
    itdScaleFactor.set(calculateItdScaleFactor(headCircumference.get(), intertragusDistance.get(), unit.get()));
}

ConvertibleLengthPresenter::ConvertibleLengthPresenter(std::unique_ptr<IValueField> field_, IFloatValue& length_,
                                                       IChoiceValue<Unit>& unit_, float minimumCm_, float maximumCm_)
    : field(std::move(field_)), length(length_), unit(unit_), minimumCm(minimumCm_), maximumCm(maximumCm_)
{
    const Unit current = unit.get();
    field->setRange(minimumCm * fromCentimetres(current), maximumCm * fromCentimetres(current));
    field->set(length.get());
    field->setUnit(getUnitString(current));
    field->addListener(this);
    length.addListener(this);
    unit.addListener(this);
}

ConvertibleLengthPresenter::~ConvertibleLengthPresenter()
{
    unit.removeListener(this);
    length.removeListener(this);
    field->removeListener(this);
}

void ConvertibleLengthPresenter::sliderValueChanged(float value) { length.set(value); }

void ConvertibleLengthPresenter::valueChanged(float value) { field->set(value); }

void ConvertibleLengthPresenter::valueChanged(Unit value)
{
    const float shown = field->get();
    field->setRange(minimumCm * fromCentimetres(value), maximumCm * fromCentimetres(value));
    field->setUnit(getUnitString(value));
    length.set(value == Unit::Metric ? shown * ITD::centimetresPerInch : shown * ITD::inchesPerCentimetre);
}

UnitChoiceListener::UnitChoiceListener(std::function<void(bool)> callback_) : callback(std::move(callback_)) {}

void UnitChoiceListener::buttonToggled(bool on) { callback(on); }

UnitPresenter::UnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle_,
                             std::unique_ptr<IToggleButton> inchToggle_, IChoiceValue<Unit>& unit_)
    : centimetreToggle(std::move(centimetreToggle_)), inchToggle(std::move(inchToggle_)), unit(unit_),
      centimetreListener([this](bool on) { unit.set(on ? Unit::Metric : Unit::Imperial); }),
      inchListener([this](bool on) { unit.set(on ? Unit::Imperial : Unit::Metric); })
{
    centimetreToggle->addListener(&centimetreListener);
    inchToggle->addListener(&inchListener);
    unit.addListener(this);
    valueChanged(unit.get());
}

UnitPresenter::~UnitPresenter()
{
    unit.removeListener(this);
    inchToggle->removeListener(&inchListener);
    centimetreToggle->removeListener(&centimetreListener);
}

void UnitPresenter::valueChanged(Unit value)
{
    centimetreToggle->setToggleState(value == Unit::Metric);
    inchToggle->setToggleState(value == Unit::Imperial);
}

HeadMeasurementPresenter::HeadMeasurementPresenter(std::unique_ptr<ILabel> label_, IChoiceValue<Unit>& unit_,
                                                   float lengthCm_)
    : label(std::move(label_)), unit(unit_), lengthCm(lengthCm_)
{
    unit.addListener(this);
    valueChanged(unit.get());
}

HeadMeasurementPresenter::~HeadMeasurementPresenter() { unit.removeListener(this); }

void HeadMeasurementPresenter::valueChanged(Unit value)
{
    const float shown = lengthCm * fromCentimetres(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(shown));
    label->setText(text + getUnitString(value));
}

ITDValueFieldPresenter::ITDValueFieldPresenter(std::unique_ptr<ISlider> field_, IIntValue& itdScaleFactor_)
    : field(std::move(field_)), itdScaleFactor(itdScaleFactor_)
{
    field->addListener(this);
    itdScaleFactor.addListener(this);
    field->set(static_cast<float>(itdScaleFactor.get()));
}

ITDValueFieldPresenter::~ITDValueFieldPresenter()
{
    itdScaleFactor.removeListener(this);
    field->removeListener(this);
}

void ITDValueFieldPresenter::sliderValueChanged(float value) { itdScaleFactor.set(static_cast<int>(value)); }

void ITDValueFieldPresenter::valueChanged(int value) { field->set(static_cast<float>(value)); }

ITDButtonPresenter::ITDButtonPresenter(std::unique_ptr<ITextButton> button_, IIntValue& itdScaleFactor_)
    : ButtonClickPresenter(std::move(button_)), itdScaleFactor(itdScaleFactor_)
{
}

void ITDButtonPresenter::buttonClicked() { itdScaleFactor.set(next(itdScaleFactor.get())); }

ITDIncrementButtonPresenter::ITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                         IIntValue& itdScaleFactor)
    : ITDButtonPresenter(std::move(button), itdScaleFactor)
{
}

int ITDIncrementButtonPresenter::next(int current) const
{
    return std::clamp(current + ITD::step, ITD::minimum, ITD::maximum);
}

ITDDecrementButtonPresenter::ITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                         IIntValue& itdScaleFactor)
    : ITDButtonPresenter(std::move(button), itdScaleFactor)
{
}

int ITDDecrementButtonPresenter::next(int current) const
{
    return std::clamp(current - ITD::step, ITD::minimum, ITD::maximum);
}

ITDResetButtonPresenter::ITDResetButtonPresenter(std::unique_ptr<ITextButton> button, IIntValue& itdScaleFactor)
    : ITDButtonPresenter(std::move(button), itdScaleFactor)
{
}

int ITDResetButtonPresenter::next(int) const { return ITD::resetValue; }

ITDQH40Presenter::ITDQH40Presenter(std::unique_ptr<IQH40> head_, IIntValue& itdScaleFactor_)
    : head(std::move(head_)), itdScaleFactor(itdScaleFactor_)
{
    head->set(itdScaleFactor.get());
    head->addListener(this);
    itdScaleFactor.addListener(this);
}

ITDQH40Presenter::~ITDQH40Presenter()
{
    itdScaleFactor.removeListener(this);
    head->removeListener(this);
}

void ITDQH40Presenter::itdValueChanged(int value) { itdScaleFactor.set(value); }

void ITDQH40Presenter::valueChanged(int value) { head->set(value); }

} // namespace quolt::mirova::core
