#include "tools/veska-data/src/RoomModel.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <fstream>
#include <set>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

constexpr const char* surfaceKeys[SurfaceCount] = {"left", "right", "floor", "ceiling", "back", "front"};

double number(const YAML::Node& node, const std::string& key, const std::string& source)
{
    try
    {
        return node.as<double>();
    }
    catch (const YAML::Exception&)
    {
        throw RoomConfigException(source + ": \"" + key + "\" must be a number");
    }
}

std::vector<double> numbers(const YAML::Node& node, const std::string& key, const std::string& source)
{
    if (!node.IsSequence())
        throw RoomConfigException(source + ": \"" + key + "\" must be a list of numbers");
    std::vector<double> values;
    for (const auto& item : node)
        values.push_back(number(item, key, source));
    return values;
}

void checkKeys(const YAML::Node& map, const std::set<std::string>& allowed, const std::string& where,
               const std::string& source)
{
    if (!map.IsMap())
        throw RoomConfigException(source + ": \"" + where + "\" must be a map");
    for (const auto& item : map)
    {
        // A complex key ("? {a: 1}") or a list as key has no name to compare.
        if (!item.first.IsScalar())
            throw RoomConfigException(source + ": a key in " + where + " is not a name");
        const auto key = item.first.as<std::string>();
        if (!allowed.count(key))
            throw RoomConfigException(source + ": unknown key \"" + key + "\" in " + where);
    }
}

}  // namespace

double RoomConfig::surfaceArea(RoomSurface s) const
{
    switch (s)
    {
    case LeftWall:
    case RightWall: return length * height;
    case Floor:
    case Ceiling: return width * length;
    case BackWall:
    case FrontWall: return width * height;
    default: return 0.0;
    }
}

RoomConfig defaultRoomConfig()
{
    RoomConfig room;
    room.absorption[LeftWall] = {0.30, 0.35, 0.40, 0.40, 0.45, 0.50, 0.50};
    room.absorption[RightWall] = room.absorption[LeftWall];
    room.absorption[Floor] = {0.15, 0.15, 0.20, 0.25, 0.30, 0.30, 0.30};
    room.absorption[Ceiling] = {0.50, 0.55, 0.60, 0.60, 0.60, 0.55, 0.55};
    room.absorption[BackWall] = {0.45, 0.50, 0.55, 0.55, 0.55, 0.50, 0.50};
    room.absorption[FrontWall] = {0.30, 0.35, 0.40, 0.45, 0.45, 0.45, 0.45};
    return room;
}

std::string defaultRoomYaml()
{
    const RoomConfig room = defaultRoomConfig();
    std::ostringstream out;
    auto list = [&](const std::vector<double>& v) {
        out << "[";
        for (size_t i = 0; i < v.size(); ++i)
            out << (i ? ", " : "") << v[i];
        out << "]";
    };
    out << "# Virtual control room of the default data set. Lengths in metres.\n"
        << "room:\n  width: " << room.width << "\n  length: " << room.length << "\n  height: " << room.height << "\n"
        << "listener:\n  fromLeftWall: " << room.listenerFromLeftWall << "\n  fromFrontWall: "
        << room.listenerFromFrontWall << "\n  earHeight: " << room.earHeight << "\n"
        << "speakerDistance: " << room.speakerDistance << "\n"
        << "imageSourceOrder: " << room.imageSourceOrder << "\n"
        << "speedOfSound: " << room.speedOfSound << "\n"
        << "bands: ";
    list(room.bandsHz);
    out << "\n# Omnidirectional share of each loudspeaker's pattern a + (1 - a) cos(angle), per band.\n"
        << "speakerDirectivity: ";
    list(room.speakerDirectivity);
    out << "\n# The loudspeakers' low-end roll-off in the room parts, as a studio monitor's:\n"
        << "# Butterworth high-pass, corner frequency in Hz, order 1 to 8 (4: 24 dB per octave).\n"
        << "speakerHighPass:\n  frequency: " << room.speakerHighPassHz << "\n  order: " << room.speakerHighPassOrder
        << "\n# Energy absorption coefficient per band.\nabsorption:\n";
    for (int s = 0; s < SurfaceCount; ++s)
    {
        out << "  " << surfaceKeys[s] << ": ";
        list(room.absorption[static_cast<size_t>(s)]);
        out << "\n";
    }
    return out.str();
}

RoomConfig parseRoomConfig(const std::string& yamlText, const std::string& source)
{
    YAML::Node root;
    try
    {
        root = YAML::Load(yamlText);
    }
    catch (const YAML::Exception& e)
    {
        throw RoomConfigException(source + ": not valid YAML (" + e.msg + ")");
    }
    RoomConfig room = defaultRoomConfig();
    if (root.IsNull())
        return room;
    checkKeys(root, {"room", "listener", "speakerDistance", "imageSourceOrder", "speedOfSound", "bands", "absorption",
               "speakerDirectivity", "speakerHighPass"},
              "the document", source);
    if (auto n = root["room"])
    {
        checkKeys(n, {"width", "length", "height"}, "room", source);
        if (n["width"]) room.width = number(n["width"], "room.width", source);
        if (n["length"]) room.length = number(n["length"], "room.length", source);
        if (n["height"]) room.height = number(n["height"], "room.height", source);
    }
    if (auto n = root["listener"])
    {
        checkKeys(n, {"fromLeftWall", "fromFrontWall", "earHeight"}, "listener", source);
        if (n["fromLeftWall"]) room.listenerFromLeftWall = number(n["fromLeftWall"], "listener.fromLeftWall", source);
        if (n["fromFrontWall"]) room.listenerFromFrontWall = number(n["fromFrontWall"], "listener.fromFrontWall", source);
        if (n["earHeight"]) room.earHeight = number(n["earHeight"], "listener.earHeight", source);
    }
    if (auto n = root["speakerDistance"]) room.speakerDistance = number(n, "speakerDistance", source);
    if (auto n = root["speedOfSound"]) room.speedOfSound = number(n, "speedOfSound", source);
    if (auto n = root["speakerHighPass"])
    {
        checkKeys(n, {"frequency", "order"}, "speakerHighPass", source);
        if (n["frequency"]) room.speakerHighPassHz = number(n["frequency"], "speakerHighPass.frequency", source);
        if (n["order"])
        {
            const double order = number(n["order"], "speakerHighPass.order", source);
            if (order != std::floor(order))
                throw RoomConfigException(source + ": \"speakerHighPass.order\" must be a whole number");
            room.speakerHighPassOrder = static_cast<int>(std::clamp(order, -1.0, 100.0));
        }
    }
    if (auto n = root["imageSourceOrder"])
    {
        const double order = number(n, "imageSourceOrder", source);
        if (order != std::floor(order))
            throw RoomConfigException(source + ": \"imageSourceOrder\" must be a whole number");
        room.imageSourceOrder = static_cast<int>(std::clamp(order, -1.0, 100.0));
    }
    const bool bandsGiven = static_cast<bool>(root["bands"]);
    if (bandsGiven)
        room.bandsHz = numbers(root["bands"], "bands", source);
    if (auto n = root["speakerDirectivity"])
        room.speakerDirectivity = numbers(n, "speakerDirectivity", source);
    else if (bandsGiven)
        room.speakerDirectivity.assign(room.bandsHz.size(), 1.0);
    if (auto n = root["absorption"])
    {
        checkKeys(n, {"left", "right", "floor", "ceiling", "back", "front", "all"}, "absorption", source);
        if (n["all"])
            for (auto& a : room.absorption)
                a = numbers(n["all"], "absorption.all", source);
        for (int s = 0; s < SurfaceCount; ++s)
            if (n[surfaceKeys[s]])
                room.absorption[static_cast<size_t>(s)] = numbers(n[surfaceKeys[s]], std::string("absorption.") + surfaceKeys[s], source);
    }
    validateRoomConfig(room, source);
    return room;
}

RoomConfig loadRoomConfig(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RoomConfigException("room description not found or not readable: " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return parseRoomConfig(text.str(), path);
}

void validateRoomConfig(const RoomConfig& room, const std::string& source)
{
    auto fail = [&](const std::string& why) { throw RoomConfigException(source + ": " + why); };
    auto finitePositive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!finitePositive(room.width) || !finitePositive(room.length) || !finitePositive(room.height))
        fail("room dimensions must be positive");
    if (room.width > 100.0 || room.length > 100.0 || room.height > 100.0)
        fail("room dimensions above 100 m are not supported");
    if (!finitePositive(room.speedOfSound) || room.speedOfSound < 100.0 || room.speedOfSound > 2000.0)
        fail("speedOfSound must lie between 100 and 2000 m/s");
    if (room.imageSourceOrder < 3 || room.imageSourceOrder > 12)
        fail("imageSourceOrder must lie between 3 and 12");
    if (!std::isfinite(room.speakerHighPassHz) || room.speakerHighPassHz < 10.0 || room.speakerHighPassHz > 200.0)
        fail("speakerHighPass.frequency must lie between 10 and 200 Hz");
    if (room.speakerHighPassOrder < 1 || room.speakerHighPassOrder > 8)
        fail("speakerHighPass.order must lie between 1 and 8");
    if (!finitePositive(room.speakerDistance))
        fail("speakerDistance must be positive");
    if (room.bandsHz.empty() || room.bandsHz.size() > 16)
        fail("bands must list 1 to 16 centre frequencies");
    for (size_t b = 0; b < room.bandsHz.size(); ++b)
        if (!finitePositive(room.bandsHz[b]) || (b > 0 && room.bandsHz[b] <= room.bandsHz[b - 1]))
            fail("bands must be positive and rising");
    if (room.speakerDirectivity.size() != room.bandsHz.size())
        fail("speakerDirectivity needs one value per band (" + std::to_string(room.bandsHz.size()) + ")");
    for (double a : room.speakerDirectivity)
        if (!std::isfinite(a) || a < 0.5 || a > 1.0)
            fail("speakerDirectivity values must lie in [0.5, 1]");
    for (int s = 0; s < SurfaceCount; ++s)
    {
        const auto& a = room.absorption[static_cast<size_t>(s)];
        if (a.size() != room.bandsHz.size())
            fail(std::string("absorption.") + surfaceKeys[s] + " needs one value per band (" +
                 std::to_string(room.bandsHz.size()) + ")");
        for (double v : a)
            if (!std::isfinite(v) || v <= 0.0 || v > 0.99)
                fail(std::string("absorption.") + surfaceKeys[s] + " values must lie in (0, 0.99]");
    }
    // Every loudspeaker direction the data set renders (elevations -30 .. 45) must fit inside.
    const double x = room.listenerFromLeftWall;
    const double y = room.earHeight;
    const double z = room.length - room.listenerFromFrontWall;
    const double d = room.speakerDistance;
    const double margin = 0.1;
    if (x - d < margin || x + d > room.width - margin || z - d < margin || z + d > room.length - margin)
        fail("the loudspeakers at speakerDistance around the listener do not fit between the walls");
    if (y - d * std::sin(30.0 * std::numbers::pi / 180.0) < margin || y + d * std::sin(45.0 * std::numbers::pi / 180.0) > room.height - margin)
        fail("the loudspeakers at speakerDistance around the listener do not fit between floor and ceiling");
}

std::vector<double> sabineReverbTimes(const RoomConfig& room)
{
    std::vector<double> times;
    for (size_t b = 0; b < room.bandsHz.size(); ++b)
    {
        double absorptionArea = 0.0;
        for (int s = 0; s < SurfaceCount; ++s)
            absorptionArea += room.surfaceArea(static_cast<RoomSurface>(s)) * room.absorption[static_cast<size_t>(s)][b];
        times.push_back(24.0 * std::log(10.0) * room.volume() / (room.speedOfSound * absorptionArea));
    }
    return times;
}

std::vector<double> eyringReverbTimes(const RoomConfig& room)
{
    std::vector<double> times;
    const double area = room.totalSurfaceArea();
    for (size_t b = 0; b < room.bandsHz.size(); ++b)
    {
        double mean = 0.0;
        for (int s = 0; s < SurfaceCount; ++s)
            mean += room.surfaceArea(static_cast<RoomSurface>(s)) * room.absorption[static_cast<size_t>(s)][b];
        mean /= area;
        times.push_back(24.0 * std::log(10.0) * room.volume() / (room.speedOfSound * area * -std::log(1.0 - mean)));
    }
    return times;
}

}  // namespace quolt::veskadata
