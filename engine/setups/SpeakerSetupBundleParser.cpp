/*
 * Turns a parsed setup YAML tree into a px_loudspeaker_setup_bundle. The version string is split
 * and read first, then each setup's name and loudspeakers are copied into new arrays. An entry
 * whose scalar value is "lfe" becomes an LFE speaker labelled "LFE" with zero angles; any other
 * entry must carry label, azimuth and elevation. Errors are thrown, and the bundle's deleter frees
 * whatever was allocated before the throw.
 */
#include "engine/setups/SpeakerSetupBundleParser.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quolt::pexa
{
namespace
{

// Reads an optional sign, then digits up to the first non-digit. For example, "12rc" gives 12,
// "-7" gives -7, and "x" gives 0.
int32_t leadingInteger(const std::string& piece)
{
    std::size_t i = 0;
    const bool negative = !piece.empty() && piece[0] == '-';
    if (!piece.empty() && (piece[0] == '-' || piece[0] == '+'))
        i = 1;
    int64_t value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
    {
        value = value * 10 + (piece[i] - '0');
        // Clamping inside the loop keeps value * 10 within int64. For example, "99999999999" gives
        // 2147483647, and with a minus sign it gives -2147483647.
        if (value > std::numeric_limits<int32_t>::max())
        {
            value = std::numeric_limits<int32_t>::max();
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Copies text into a new zero-terminated array and reports its size including the terminator.
char* copyText(const std::string& text, uint64_t& size)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    size = text.size() + 1;
    return copy;
}

float readAngle(const file::YamlNode& loudspeaker, const char* key)
{
    const float degrees = loudspeaker.getNode(key).getValue<float>();
    // Truncation to whole degrees must stay defined.
    if (!(std::fabs(degrees) < 2147483648.0f))
        throw file::YamlInvalidNodeAccessError();
    return degrees;
}

void readLoudspeaker(const file::YamlNode& node, px_loudspeaker& loudspeaker)
{
    if (node.isScalar() && node.getValue<std::string>() == "lfe")
    {
        loudspeaker.label = copyText("LFE", loudspeaker.labelSize);
        loudspeaker.isLfe = true;
        return;
    }
    // All three values are read before anything is allocated, so a bad angle leaves the label null
    // and nothing to free.
    const std::string label = node.getNode("label").getValue<std::string>();
    loudspeaker.azimuth = readAngle(node, "azimuth");
    loudspeaker.elevation = readAngle(node, "elevation");
    loudspeaker.label = copyText(label, loudspeaker.labelSize);
}

}

px_loudspeaker_setup_version parseVersionString(const std::string& text)
{
    std::vector<std::string> pieces(1);
    // A run of dots acts as one separator, but a leading dot still starts an empty first piece.
    // For example, "1..2.3" gives 1.2.3, ".1.2" gives 0.1.2, and "1.2.3." has four pieces and
    // throws.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '.')
            pieces.back() += text[i];
        else if (i == 0 || text[i - 1] != '.')
            pieces.emplace_back();
    }
    if (pieces.size() != 3)
        throw InvalidVersionStringError();
    return {leadingInteger(pieces[0]), leadingInteger(pieces[1]), leadingInteger(pieces[2])};
}

LoudspeakerSetupBundlePtr parseSpeakerSetupBundleFromYaml(const file::YamlNode& root)
{
    // The version is read before anything is allocated, so a bad version string fails with nothing
    // to free.
    const auto version = parseVersionString(root.getNode("version").getValue<std::string>());
    const auto setupNodes = root.getNode("setups").getSequence();

    // The bundle is held by the deleter-backed pointer from the start, so a throw anywhere below
    // frees it.
    LoudspeakerSetupBundlePtr bundle(new px_loudspeaker_setup_bundle{});
    bundle->version = version;
    bundle->setups = new px_loudspeaker_setup[setupNodes.size()]{};
    // Each count is set right after its array is allocated, which lets the destroy loop walk a
    // partly filled bundle.
    bundle->setupCount = setupNodes.size();
    for (std::size_t s = 0; s < setupNodes.size(); ++s)
    {
        px_loudspeaker_setup& setup = bundle->setups[s];
        setup.name = copyText(setupNodes[s].getNode("name").getValue<std::string>(), setup.nameSize);
        const auto loudspeakerNodes = setupNodes[s].getNode("loudspeakers").getSequence();
        setup.loudspeakers = new px_loudspeaker[loudspeakerNodes.size()]{};
        setup.loudspeakerCount = loudspeakerNodes.size();
        for (std::size_t l = 0; l < loudspeakerNodes.size(); ++l)
            readLoudspeaker(loudspeakerNodes[l], setup.loudspeakers[l]);
    }
    bundle->status = PX_LOUDSPEAKER_SETUP_SUCCESS;
    return bundle;
}

}
