#include "core/Constants.h"
#include "core/ITDPresenters.h"
#include "core/tests/FakeWidgets.h"
#include "core/tests/TestFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
namespace ITD = Constants::ITD;
using test::makeFake;

namespace {

struct Settings {
    IntValue itd{100};
    FloatValue headCircumference{61.0f};
    FloatValue intertragusDistance{15.5f};
    UnitChoiceValue unit;
};

} // namespace

TEST(ITDCalculator, MeasuredHeadsInCentimetresAndInches)
{
    struct Case {
        float headCircumferenceCm;
        float intertragusDistanceCm;
        int factor;
    };
    const std::vector<Case> cases{{61.0f, 15.5f, 100}, {54.0f, 13.0f, 84}, {58.0f, 14.0f, 94},
                                  {60.0f, 15.0f, 98},  {62.0f, 16.0f, 102}, {65.0f, 22.0f, 114},
                                  {64.7f, 21.1f, 115}, {65.0f, 13.0f, 74},  {54.0f, 22.0f, 70}};
    for (const Unit unit : {Unit::Metric, Unit::Imperial}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.headCircumferenceCm << " cm, " << c.intertragusDistanceCm
                                            << " cm, unit " << static_cast<int>(unit));
            Settings s;
            s.unit.set(unit);
            // Entered as the length field shows them after a unit switch.
            s.headCircumference.set(c.headCircumferenceCm * fromCentimetres(unit));
            s.intertragusDistance.set(c.intertragusDistanceCm * fromCentimetres(unit));
            auto [button, calculate] = makeFake<test::FakeTextButton>();
            ITDCalculatorPresenter presenter(std::move(button), s.headCircumference, s.intertragusDistance, s.itd,
                                             s.unit);
            s.itd.set(123);
            calculate->click();
            EXPECT_EQ(s.itd.get(), c.factor);
        }
    }
}

TEST(ITDCalculator, OutOfRangeLengthsStayWithinLimits)
{
    EXPECT_EQ(calculateItdScaleFactor(0.0f, 0.0f, Unit::Metric), 70); // lengths missing from a preference file
    EXPECT_EQ(calculateItdScaleFactor(std::nanf(""), 15.5f, Unit::Metric), 70);
    EXPECT_EQ(calculateItdScaleFactor(80.0f, 30.0f, Unit::Metric), 70);
    // Near the largest measured head the factor is pulled towards 115, and never passes 130.
    for (float hc = 54.0f; hc <= 65.0f; hc += 0.5f) {
        for (float it = 13.0f; it <= 22.0f; it += 0.5f) {
            const int factor = calculateItdScaleFactor(hc, it, Unit::Metric);
            EXPECT_GE(factor, 70);
            EXPECT_LE(factor, 130);
        }
    }
}

TEST(ITDPresenters, CalculatorActsOnlyOnClick)
{
    Settings s;
    s.itd.set(120);
    auto [button, calculate] = makeFake<test::FakeTextButton>();
    ITDCalculatorPresenter presenter(std::move(button), s.headCircumference, s.intertragusDistance, s.itd, s.unit);
    EXPECT_EQ(s.itd.get(), 120);
    calculate->click();
    EXPECT_EQ(s.itd.get(), 100);
    EXPECT_EQ(s.headCircumference.get(), 61.0f);
    EXPECT_EQ(s.intertragusDistance.get(), 15.5f);
}

TEST(ITDPresenters, ReferenceLabelsInEitherUnit)
{
    EXPECT_EQ(getUnitString(Unit::Metric), " cm");
    EXPECT_EQ(getUnitString(Unit::Imperial), " in");
    struct Case {
        float lengthCm;
        std::string metric;
        std::string imperial;
    };
    const std::vector<Case> cases{{ITD::referenceHeadHeightCm, "28.0 cm", "11.0 in"},
                                  {ITD::referenceIntertragusDistanceCm, "15.5 cm", "6.1 in"}};
    for (const auto& c : cases) {
        Settings s;
        auto [label, shown] = makeFake<test::FakeLabel>();
        HeadMeasurementPresenter presenter(std::move(label), s.unit, c.lengthCm);
        EXPECT_EQ(shown->text, c.metric);
        s.unit.set(Unit::Imperial);
        EXPECT_EQ(shown->text, c.imperial);
        s.unit.set(Unit::Metric);
        EXPECT_EQ(shown->text, c.metric);
    }
}

TEST(ITDPresenters, LengthFieldsConvertOnUnitSwitch)
{
    struct Case {
        float minimumCm;
        float maximumCm;
        float storedCm;
        float minimumIn;
        float maximumIn;
        float storedIn;
    };
    const std::vector<Case> cases{
        {ITD::minimumHeadCircumferenceCm, ITD::maximumHeadCircumferenceCm, 61.0f, 21.26f, 25.59f, 24.0157f},
        {ITD::minimumIntertragusDistanceCm, ITD::maximumIntertragusDistanceCm, 15.5f, 5.118f, 8.661f, 6.1024f}};
    for (const auto& c : cases) {
        Settings s;
        FloatValue length(float(c.storedCm));
        auto [owned, field] = makeFake<test::FakeAsyncSlider>();
        ConvertibleLengthPresenter presenter(std::move(owned), length, s.unit, c.minimumCm, c.maximumCm);
        EXPECT_EQ(field->range, std::make_pair(c.minimumCm, c.maximumCm));
        EXPECT_EQ(field->value, c.storedCm);
        EXPECT_EQ(field->unit, " cm");

        s.unit.set(Unit::Imperial);
        field->deliver();
        EXPECT_NEAR(field->range.first, c.minimumIn, 0.005f);
        EXPECT_NEAR(field->range.second, c.maximumIn, 0.005f);
        EXPECT_EQ(field->unit, " in");
        EXPECT_NEAR(length.get(), c.storedIn, 1e-4f);
        EXPECT_EQ(field->value, length.get());

        s.unit.set(Unit::Metric);
        field->deliver();
        EXPECT_EQ(field->range, std::make_pair(c.minimumCm, c.maximumCm));
        EXPECT_NEAR(length.get(), c.storedCm, 1e-5f * c.storedCm);
        EXPECT_EQ(field->value, length.get());
    }
}

TEST(ITDPresenters, LengthFieldAndValueFollowEachOther)
{
    Settings s;
    auto [owned, field] = makeFake<test::FakeAsyncSlider>();
    ConvertibleLengthPresenter presenter(std::move(owned), s.headCircumference, s.unit,
                                         ITD::minimumHeadCircumferenceCm, ITD::maximumHeadCircumferenceCm);
    field->deliver();
    field->drag(58.5f);
    EXPECT_EQ(s.headCircumference.get(), 58.5f);
    s.headCircumference.set(63.0f);
    field->deliver(); // the write reports back once and settles
    EXPECT_EQ(field->value, 63.0f);
    EXPECT_FALSE(field->pending);
}

TEST(ITDPresenters, UnitTogglesShowAndSwitchTheUnit)
{
    Settings s;
    auto [cm, cmToggle] = makeFake<test::FakeToggleButton>();
    auto [inch, inchToggle] = makeFake<test::FakeToggleButton>();
    UnitPresenter presenter(std::move(cm), std::move(inch), s.unit);
    EXPECT_TRUE(cmToggle->toggled);
    EXPECT_FALSE(inchToggle->toggled);

    cmToggle->click(); // the selected toggle clicked again selects the other unit
    EXPECT_EQ(s.unit.get(), Unit::Imperial);
    EXPECT_FALSE(cmToggle->toggled);
    EXPECT_TRUE(inchToggle->toggled);

    cmToggle->click();
    EXPECT_EQ(s.unit.get(), Unit::Metric);
    inchToggle->click();
    EXPECT_EQ(s.unit.get(), Unit::Imperial);
    inchToggle->click();
    EXPECT_EQ(s.unit.get(), Unit::Metric);
    EXPECT_TRUE(cmToggle->toggled);
    EXPECT_FALSE(inchToggle->toggled);
}

TEST(ITDPresenters, FactorButtonsStepWithinLimits)
{
    enum Button { Plus, Minus, Reset };
    struct Case {
        int before;
        Button button;
        int after;
    };
    const std::vector<Case> cases{{100, Plus, 105}, {130, Plus, 130}, {128, Plus, 130}, {100, Minus, 95},
                                  {70, Minus, 70},  {72, Minus, 70},  {115, Reset, 100}, {70, Reset, 100}};
    for (const auto& c : cases) {
        Settings s;
        s.itd.set(c.before);
        auto [owned, button] = makeFake<test::FakeTextButton>();
        std::unique_ptr<IPresenter> presenter;
        switch (c.button) {
        case Plus: presenter = std::make_unique<ITDIncrementButtonPresenter>(std::move(owned), s.itd); break;
        case Minus: presenter = std::make_unique<ITDDecrementButtonPresenter>(std::move(owned), s.itd); break;
        case Reset: presenter = std::make_unique<ITDResetButtonPresenter>(std::move(owned), s.itd); break;
        }
        button->click();
        EXPECT_EQ(s.itd.get(), c.after) << "from " << c.before << ", button " << c.button;
    }
}

TEST(ITDPresenters, ValueFieldTruncatesTypedFractions)
{
    Settings s;
    s.itd.set(110);
    auto [owned, field] = makeFake<test::FakeAsyncSlider>();
    ITDValueFieldPresenter presenter(std::move(owned), s.itd);
    EXPECT_EQ(field->value, 110.0f);
    field->deliver();
    field->drag(99.9f);
    EXPECT_EQ(s.itd.get(), 99);
    field->deliver();
    EXPECT_EQ(field->value, 99.0f);
    s.itd.set(120);
    EXPECT_EQ(field->value, 120.0f);
}

namespace {

struct FakeHead : IQH40 {
    void set(int v) override { shown.push_back(v); }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }
    void drag(int v)
    {
        listeners.call([v](Listener& l) { l.itdValueChanged(v); });
    }
    std::vector<int> shown;
    ListenerList<Listener> listeners;
};

} // namespace

TEST(ITDPresenters, DummyHeadShowsAndSetsTheFactor)
{
    Settings s;
    s.itd.set(90);
    auto [owned, head] = makeFake<FakeHead>();
    ITDQH40Presenter presenter(std::move(owned), s.itd);
    head->drag(112);
    EXPECT_EQ(s.itd.get(), 112);
    s.itd.set(100);
    EXPECT_THAT(head->shown, testing::ElementsAre(90, 112, 100));
}

// The overlay's presenters share the settings through the relay: a unit switch from the toggles
// converts both length fields and relabels the reference head before the click returns.
TEST(ITDPresenters, OverlayPresentersFromTheFactoryFollowOneUnitSwitch)
{
    Settings s;
    test::TestFactory factory;
    auto [cm, cmToggle] = makeFake<test::FakeToggleButton>();
    auto [inch, inchToggle] = makeFake<test::FakeToggleButton>();
    auto [circumference, circumferenceField] = makeFake<test::FakeAsyncSlider>();
    auto [distance, distanceField] = makeFake<test::FakeAsyncSlider>();
    auto [label, heightLabel] = makeFake<test::FakeLabel>();
    auto [button, calculate] = makeFake<test::FakeTextButton>();
    std::vector<std::unique_ptr<IPresenter>> presenters;
    presenters.push_back(factory.createUnitPresenter(std::move(cm), std::move(inch), s.unit));
    presenters.push_back(factory.createConvertibleLengthPresenter(std::move(circumference), s.headCircumference, s.unit,
                                                                  ITD::minimumHeadCircumferenceCm,
                                                                  ITD::maximumHeadCircumferenceCm));
    presenters.push_back(factory.createConvertibleLengthPresenter(std::move(distance), s.intertragusDistance, s.unit,
                                                                  ITD::minimumIntertragusDistanceCm,
                                                                  ITD::maximumIntertragusDistanceCm));
    presenters.push_back(factory.createHeadMeasurementPresenter(std::move(label), s.unit, ITD::referenceHeadHeightCm));
    presenters.push_back(factory.createITDCalculatorPresenter(std::move(button), s.headCircumference,
                                                              s.intertragusDistance, s.itd, s.unit));
    s.itd.set(90);

    inchToggle->click();
    circumferenceField->deliver();
    distanceField->deliver();
    EXPECT_EQ(s.unit.get(), Unit::Imperial);
    EXPECT_FALSE(cmToggle->toggled);
    EXPECT_NEAR(s.headCircumference.get(), 24.0157f, 1e-4f);
    EXPECT_NEAR(s.intertragusDistance.get(), 6.1024f, 1e-4f);
    EXPECT_EQ(circumferenceField->unit, " in");
    EXPECT_EQ(heightLabel->text, "11.0 in");
    calculate->click();
    EXPECT_EQ(s.itd.get(), 100);
}
