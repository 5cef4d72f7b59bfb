#include "vellUI/Fonts.h"

#include "vellUI/Media.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace quolt::vellUI {

namespace {

// Name and embedded file of each registered font. "Unit Pro" is drawn with the matching Fira Sans
// weights; each name still gets a typeface of its own, so that a font knows its registered name.
const std::vector<std::pair<std::string, std::string>>& registry()
{
    static const std::vector<std::pair<std::string, std::string>> list{
        {"Lato Medium", "Lato-Medium.ttf"},
        {"Lato Regular", "Lato-Regular.ttf"},
        {"Heebo Light", "Heebo_300Light.ttf"},
        {"Heebo Regular", "Heebo_400Regular.ttf"},
        {"Heebo Medium", "Heebo_500Medium.ttf"},
        {"Unit Pro Light", "FiraSans_300Light.ttf"},
        {"Unit Pro Regular", "FiraSans_400Regular.ttf"},
        {"Unit Pro Medium", "FiraSans_500Medium.ttf"},
        {"Unit Pro Bold", "FiraSans_700Bold.ttf"},
        {"Fira Sans Bold", "FiraSans_700Bold.ttf"},
        {"Fira Sans Light", "FiraSans_300Light.ttf"},
        {"Fira Sans Medium", "FiraSans_500Medium.ttf"},
        {"Fira Sans Regular", "FiraSans_400Regular.ttf"},
    };
    return list;
}

// The typefaces made so far. They go when JUCE shuts down, with the font machinery they use, not at
// exit after it.
class BuiltTypefaces final : private juce::DeletedAtShutdown {
public:
    ~BuiltTypefaces() override { clearSingletonInstance(); }
    std::map<std::string, juce::Typeface::Ptr> built;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(BuiltTypefaces)
};

std::map<std::string, juce::Typeface::Ptr>& typefaces()
{
    return BuiltTypefaces::getInstance()->built;
}

juce::Typeface::Ptr typefaceFor(const std::string& name, const std::string& file)
{
    auto& built = typefaces();
    if (const auto it = built.find(name); it != built.end())
        return it->second;
    juce::Typeface::Ptr typeface;
    if (const auto blob = media::find(file))
        typeface = juce::Typeface::createSystemTypefaceFor(blob->data, static_cast<size_t>(blob->size));
    if (typeface == nullptr) // a build without the file still draws, with the system's sans serif
        typeface = juce::Font(juce::Font::getDefaultSansSerifFontName(), Fonts::defaultHeight, juce::Font::plain)
                       .getTypefacePtr();
    built.emplace(name, typeface);
    return typeface;
}

} // namespace

JUCE_IMPLEMENT_SINGLETON(BuiltTypefaces)

juce::Font Fonts::get(const std::string& name)
{
    for (const auto& [registered, file] : registry())
        if (registered == name)
            return juce::Font(typefaceFor(registered, file)).withHeight(defaultHeight);
    throw std::out_of_range("Unknown font");
}

std::string Fonts::getFontName(const juce::Font& font)
{
    const auto typeface = font.getTypefacePtr();
    for (const auto& [registered, file] : registry())
        if (typefaceFor(registered, file) == typeface)
            return registered;
    throw std::out_of_range("Unknown font");
}

const std::vector<std::string>& Fonts::names()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> result;
        for (const auto& entry : registry())
            result.push_back(entry.first);
        return result;
    }();
    return list;
}

} // namespace quolt::vellUI
