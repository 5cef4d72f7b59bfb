#include "vellUI/ComponentSerializer.h"
#include "vellUI/Fonts.h"
#include "vellUI/Media.h"
#include "vellUI/core/ComponentType.h"
#include "vellUI/core/ParameterSets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>
#include <set>

using namespace quolt::vellUI;
using namespace quolt::vellUI::core;

namespace {

// A design document around the given component elements.
std::string document(const std::string& components)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<projectData><meta><application name="DOZozozizi" version="3008"/></meta>
<canvas><size width="888" height="528"/><color color="ff000000"/></canvas>
<components>)" + components + "</components></projectData>";
}

std::string component(const std::string& name, const std::string& type, const std::string& parameters,
    const std::string& visible = "1")
{
    return R"(<component><general uuid="{)" + name + R"(}" name=")" + name + R"(" typeName=")" + type
        + R"(" isVisible=")" + visible + R"(" tooltip="tip"/><bounds x="1" y="2" width="3" height="4"/>)"
        + R"(<accessibility enabled="1" order="5" title="t" description="d"/><parameterSet>)" + parameters
        + "</parameterSet></component>";
}

// Every key of the type with a valid value, except those listed.
std::string parametersOf(const std::string& type, const std::set<std::string>& leaveOut = {})
{
    std::string text;
    for (const auto& [key, value] : componentType(type).write(componentType(type).makeDefault()))
        if (!leaveOut.count(key))
            text += "<parameter " + key + "=\"" + value + "\"/>";
    return text;
}

std::vector<std::string> missingKeys(const Result& result)
{
    std::vector<std::string> keys;
    for (const auto& error : result.errors)
        if (error.kind == Error::missingKey)
            keys.push_back(error.key);
    return keys;
}

const juce::XmlElement* child(const juce::XmlElement& element, const char* name)
{
    const auto* found = element.getChildByName(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

TEST(ComponentSerializer, EmbeddedDesignsRoundTrip)
{
    for (const char* name : {"main", "settings", "warning", "info"}) {
        SCOPED_TRACE(name);
        const std::string original(media::design(name));
        ASSERT_FALSE(original.empty());
        ComponentManager manager;
        ComponentSerializer serializer(manager);
        const auto results = serializer.deserialize(original);
        const auto originalTree = juce::parseXML(juce::String::fromUTF8(original.c_str()));
        ASSERT_NE(originalTree, nullptr);
        const auto* application = child(*child(*originalTree, "meta"), "application");
        const auto written = serializer.serialize(application->getStringAttribute("name").toStdString(),
            application->getStringAttribute("version").toStdString());
        EXPECT_EQ(written.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u);
        const auto writtenTree = juce::parseXML(juce::String::fromUTF8(written.c_str()));
        ASSERT_NE(writtenTree, nullptr);

        EXPECT_TRUE(child(*originalTree, "meta")->isEquivalentTo(child(*writtenTree, "meta"), false));
        EXPECT_TRUE(child(*originalTree, "canvas")->isEquivalentTo(child(*writtenTree, "canvas"), false));

        const auto* originalComponents = child(*originalTree, "components");
        const auto* writtenComponents = child(*writtenTree, "components");
        ASSERT_EQ(originalComponents->getNumChildElements(), writtenComponents->getNumChildElements());
        ASSERT_EQ(results.size(), static_cast<size_t>(originalComponents->getNumChildElements()));
        for (int i = 0; i < originalComponents->getNumChildElements(); ++i) {
            const auto* before = originalComponents->getChildElement(i);
            const auto* after = writtenComponents->getChildElement(i);
            SCOPED_TRACE(before->getChildByName("general")->getStringAttribute("name"));
            for (const char* part : {"general", "bounds", "accessibility"})
                EXPECT_TRUE(child(*before, part)->isEquivalentTo(child(*after, part), false)) << part;

            // The writer gives every key of the type, in the type's order: the document's keys with
            // their values, plus those it lacked (reported as missing) with their defaults.
            std::vector<std::pair<juce::String, juce::String>> beforeKeys, afterKeys;
            for (const auto* p : child(*before, "parameterSet")->getChildIterator())
                beforeKeys.emplace_back(p->getAttributeName(0), p->getAttributeValue(0));
            for (const auto* p : child(*after, "parameterSet")->getChildIterator())
                afterKeys.emplace_back(p->getAttributeName(0), p->getAttributeValue(0));
            const auto missing = missingKeys(results[static_cast<size_t>(i)]);
            std::vector<std::pair<juce::String, juce::String>> afterWithoutMissing;
            for (const auto& entry : afterKeys)
                if (std::find(missing.begin(), missing.end(), entry.first.toStdString()) == missing.end())
                    afterWithoutMissing.push_back(entry);
            EXPECT_EQ(beforeKeys, afterWithoutMissing);
            EXPECT_EQ(afterKeys.size(), beforeKeys.size() + missing.size());
        }
    }
}

TEST(ComponentSerializer, OnlySettingsTextButtonsLackKeysAndOnlyTheDisabledColours)
{
    const std::vector<std::string> disabledColours{"disabledStateTextColor", "disabledStateBackgroundColor",
        "disabledStateBorderColor"};
    for (const char* name : {"main", "settings", "warning", "info"}) {
        ComponentManager manager;
        const auto results = ComponentSerializer(manager).deserialize(std::string(media::design(name)));
        for (size_t i = 0; i < results.size(); ++i) {
            const auto missing = missingKeys(results[i]);
            if (std::string(name) == "settings" && manager.get()[i].typeName == "TextButton")
                EXPECT_EQ(missing, disabledColours) << results[i].name;
            else
                EXPECT_TRUE(results[i].errors.empty()) << name << " " << results[i].name;
        }
    }
}

TEST(ComponentSerializer, ReadsParametersByTheFormatsRules)
{
    // A parameter element with two attributes gives its first; a repeated key keeps the first value.
    const auto xml = document(component("a", "Line",
        R"(<parameter thickness="2.000000" color="ff0000ff"/><parameter dashLength="3.5"/>)"
        R"(<parameter dashLength="9.0"/><parameter gapLength="1"/><parameter color="101012"/><parameter direction="1"/>)")
        + component("b", "Panel", R"(<parameter color1="0"/><parameter color2="ffffffff"/>)"
            R"(<parameter gradientType="2"/><parameter cornerSize="4"/>)", "0"));
    ComponentManager manager;
    const auto results = ComponentSerializer(manager).deserialize(xml);

    ASSERT_EQ(manager.get().size(), 2u);
    const auto& line = std::any_cast<const LineParameterSet&>(manager.get()[0].parameterSet);
    EXPECT_FLOAT_EQ(line.thickness, 2.0f);
    EXPECT_FLOAT_EQ(line.dashLength, 3.5f);
    EXPECT_EQ(line.color.getARGB(), 0x00101012u); // short colour: high digits zero, so transparent
    EXPECT_EQ(line.direction, 1u);
    EXPECT_TRUE(results[0].errors.empty());

    const auto& panel = std::any_cast<const PanelParameterSet&>(manager.get()[1].parameterSet);
    EXPECT_EQ(panel.color1.getARGB(), 0x00000000u);
    EXPECT_EQ(panel.color2.getARGB(), 0xffffffffu);

    // Common properties, and a hidden component stays enabled.
    const auto& hidden = manager.get()[1];
    EXPECT_FALSE(hidden.isVisible);
    EXPECT_TRUE(hidden.isEnabled);
    EXPECT_EQ(hidden.uuid, "{b}");
    EXPECT_EQ(hidden.bounds.width, 3);
    EXPECT_EQ(hidden.accessibility.order, 5);
    EXPECT_EQ(hidden.tooltip, "tip");
    EXPECT_EQ(manager.getCanvasPropertySet().size.width, 888);
}

TEST(ComponentSerializer, MissingKeysKeepDefaultsAndAreReportedInKeyOrder)
{
    const auto xml = document(component("button", "TextButton",
        parametersOf("TextButton", {"cornerSize", "disabledStateTextColor", "font"})));
    ComponentManager manager;
    const auto results = ComponentSerializer(manager).deserialize(xml);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "button");
    EXPECT_EQ(missingKeys(results[0]), (std::vector<std::string>{"font", "disabledStateTextColor", "cornerSize"}));
    const auto& record = std::any_cast<const TextButtonParameterSet&>(manager.get()[0].parameterSet);
    EXPECT_FLOAT_EQ(record.cornerSize, 3.0f);
    EXPECT_EQ(record.disabledStateTextColor.getARGB(), 0x00ffffffu);
    EXPECT_EQ(Fonts::getFontName(record.font), "Heebo Regular");
}

TEST(ComponentSerializer, UnknownTypeAndOverflowStopReading)
{
    ComponentManager manager;
    ComponentSerializer serializer(manager);
    EXPECT_THROW(serializer.deserialize(document(component("x", "Gizmo", ""))), std::runtime_error);

    struct Case {
        const char* type;
        const char* key;
        const char* value;
    };
    // Numbers outside their field's type, and text where a number belongs.
    for (const auto& c : {Case{"Line", "direction", "4294967296"}, Case{"Line", "direction", "-1"},
             Case{"Line", "color", "1ffffffff"}, Case{"Line", "thickness", "1e60"},
             Case{"LinearSlider", "thumbRadius", "99999999999"}, Case{"Line", "thickness", "wide"}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const auto bad = parametersOf(c.type, {c.key}) + "<parameter " + c.key + "=\"" + c.value + "\"/>";
        try {
            serializer.deserialize(document(component("good", "Line", parametersOf("Line")) + component("bad", c.type, bad)));
            FAIL() << "no exception";
        } catch (const FileCompatibilityException& error) {
            EXPECT_EQ(error.applicationName, "DOZozozizi");
            EXPECT_EQ(error.applicationVersion, "3008");
            EXPECT_EQ(error.componentName, "bad");
            EXPECT_EQ(error.componentTypeName, c.type);
        }
        ASSERT_EQ(manager.get().size(), 1u); // what came before stays
        EXPECT_EQ(manager.get()[0].name, "good");
    }

    EXPECT_THROW(serializer.deserialize("<notADesign/>"), std::runtime_error);
    EXPECT_THROW(serializer.deserialize("not xml at all"), std::runtime_error);
    // JUCE's parser never returns from text after an instruction inside an element.
    EXPECT_THROW(serializer.deserialize("<projectData><?x?>%</projectData>"), std::runtime_error);
    // Text that is not UTF-8: JUCE's character steps ran past its end (seen under AddressSanitizer).
    EXPECT_THROW(serializer.deserialize("<projectData>" + std::string(30, '\xff') + "<?xml vern"), std::runtime_error);
    const std::string main(media::design("main"));
    EXPECT_THROW(serializer.deserialize(main.substr(0, main.size() / 2)), std::runtime_error) << "cut in half";
}

TEST(ComponentSerializer, WritesCanonicalValues)
{
    ComponentManager manager;
    ComponentPropertySet properties;
    properties.uuid = "{1}";
    properties.typeName = "Knob";
    KnobParameterSet knob;
    knob.startAngle = 16.2f;
    knob.color1 = juce::Colour(0x0000000fu);
    knob.fillbarBackgroundColor = juce::Colour(0xCC444447u);
    knob.showKiloUnits = true;
    properties.parameterSet = knob;
    manager.add(properties);
    const auto text = ComponentSerializer(manager).serialize("DOZozozizi", "2247");
    EXPECT_NE(text.find(R"(startAngle="16.200001")"), std::string::npos);
    EXPECT_NE(text.find(R"(color1="f")"), std::string::npos);
    EXPECT_NE(text.find(R"(fillbarBackgroundColor="cc444447")"), std::string::npos);
    EXPECT_NE(text.find(R"(showKiloUnits="1")"), std::string::npos);
    EXPECT_NE(text.find(R"(name="DOZozozizi" version="2247")"), std::string::npos);

    // A font from outside the registry cannot be written.
    LabelParameterSet label;
    label.font = juce::Font(12.0f);
    properties.typeName = "Label";
    properties.parameterSet = label;
    manager.add(properties);
    EXPECT_THROW(ComponentSerializer(manager).serialize("DOZozozizi", "2247"), std::out_of_range);
}

TEST(ComponentSerializer, UnknownWordsFallBackSafely)
{
    const auto xml = document(component("m", "Meter", parametersOf("Meter", {"orientation"}) + R"(<parameter orientation="Sideways"/>)")
        + component("l", "Label", parametersOf("Label", {"font", "textAlignment"})
            + R"(<parameter font="Comic Something"/><parameter textAlignment="Justified"/>)"));
    ComponentManager manager;
    const auto results = ComponentSerializer(manager).deserialize(xml);
    EXPECT_EQ(std::any_cast<const MeterParameterSet&>(manager.get()[0].parameterSet).orientation, MeterOrientation::BottomToTop);
    EXPECT_TRUE(results[0].errors.empty());
    const auto& label = std::any_cast<const LabelParameterSet&>(manager.get()[1].parameterSet);
    EXPECT_EQ(Fonts::getFontName(label.font), "Heebo Regular");
    EXPECT_EQ(label.textAlignment, TextAlignment::Left);
    ASSERT_EQ(results[1].errors.size(), 2u);
    EXPECT_EQ(results[1].errors[0].kind, Error::unknownValue);
    EXPECT_EQ(results[1].errors[0].key, "font");
}

TEST(ComponentManager, TellsListenersAfterEachChangeInOrder)
{
    struct Recorder : IComponentManager::Listener {
        std::vector<std::string> calls;
        void componentsCleared() override { calls.push_back("cleared"); }
        void componentAdded(const ComponentPropertySet& p) override { calls.push_back("added " + p.name); }
        void canvasPropertySetChanged(const CanvasPropertySet& c) override { calls.push_back("canvas " + std::to_string(c.size.width)); }
        void visibilityChanged(const std::string& uuid, bool v) override { calls.push_back("visible " + uuid + (v ? " 1" : " 0")); }
        void enablementChanged(const std::string& uuid, bool e) override { calls.push_back("enabled " + uuid + (e ? " 1" : " 0")); }
        void previewModeChanged(bool) override { calls.push_back("preview"); }
    } recorder;
    ComponentManager manager;
    EXPECT_EQ(manager.getCanvasPropertySet().size.width, 600);
    EXPECT_EQ(manager.getCanvasPropertySet().color, "FF000000");
    EXPECT_TRUE(manager.isAspectRatioLockEnabled());
    manager.addListener(&recorder);
    manager.addListener(&recorder);
    ComponentSerializer(manager).deserialize(document(component("a", "Separator", "", "0")));
    manager.setAspectRatio(1.5f);
    manager.setAspectRatioLockEnabled(false);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"cleared", "canvas 888", "added a", "visible {a} 0", "enabled {a} 1"}));
    EXPECT_EQ(manager.getComponentIndex("{a}"), std::optional<std::size_t>(0));
    EXPECT_EQ(manager.getComponentIndex("{zz}"), std::nullopt);
}

TEST(Fonts, EveryRegisteredNameComesBackFromItsFont)
{
    // "Unit Pro" and "Fira Sans" share font files; each name still knows its own font.
    ASSERT_EQ(Fonts::names().size(), 13u);
    for (const auto& name : Fonts::names()) {
        const auto font = Fonts::get(name);
        EXPECT_FLOAT_EQ(font.getHeight(), 14.0f);
        EXPECT_EQ(Fonts::getFontName(font.withHeight(20.0f)), name);
        EXPECT_GT(font.getStringWidthFloat("VESKA"), 0.0f);
    }
    EXPECT_NE(Fonts::get("Fira Sans Regular").getTypefaceName(), juce::Font(14.0f).getTypefaceName());
    EXPECT_THROW(Fonts::get("Unit Pro Black"), std::out_of_range);
}
