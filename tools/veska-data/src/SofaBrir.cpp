#include "tools/veska-data/src/SofaBrir.h"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

constexpr double degrees = 180.0 / std::numbers::pi;
constexpr double maxTiltDegrees = 1.0;
constexpr size_t maxDelaySamples = 1 << 16;

const char* const supportedConventions[] = {"MultiSpeakerBRIR", "SingleRoomMIMOSRIR", "GeneralFIR-E",
                                            "SingleRoomSRIR", "SingleRoomDRIR"};

std::string attribute(int ncid, int var, const char* name)
{
    size_t length = 0;
    nc_type type = NC_NAT;
    if (nc_inq_att(ncid, var, name, &type, &length) != NC_NOERR || type != NC_CHAR)
        return {};
    std::string value(length, '\0');
    if (nc_get_att_text(ncid, var, name, value.data()) != NC_NOERR)
        return {};
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value;
}

// A small variable read whole, addressed by dimension name: a dimension the caller does not name
// (I) or of size 1 is read at index 0.
struct SmallVar
{
    std::vector<std::string> dims;
    std::vector<size_t> sizes;
    std::vector<double> values;
    std::string type;  // the Type attribute, lower case
    bool present = false;

    double at(const std::vector<std::pair<const char*, size_t>>& index) const
    {
        size_t offset = 0;
        for (size_t d = 0; d < dims.size(); ++d)
        {
            size_t i = 0;
            for (const auto& [name, value] : index)
                if (dims[d] == name && sizes[d] > 1)
                    i = std::min(value, sizes[d] - 1);
            offset = offset * sizes[d] + i;
        }
        return values[offset];
    }
    size_t size(const char* dim) const
    {
        for (size_t d = 0; d < dims.size(); ++d)
            if (dims[d] == dim)
                return sizes[d];
        return 1;
    }
};

struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

}  // namespace

namespace
{

class Reader
{
public:
    Reader(int ncid_, const std::string& path_) : ncid(ncid_), path(path_) {}

    [[noreturn]] void fail(const std::string& what) const { throw BrirException(path + ": " + what); }

    SmallVar variable(const char* name, bool required) const
    {
        SmallVar v;
        int id = -1;
        if (nc_inq_varid(ncid, name, &id) != NC_NOERR)
        {
            if (required)
                fail("no variable " + std::string(name));
            return v;
        }
        int ndims = 0;
        nc_inq_varndims(ncid, id, &ndims);
        std::vector<int> dimIds(static_cast<size_t>(ndims));
        nc_inq_vardimid(ncid, id, dimIds.data());
        size_t total = 1;
        for (int d : dimIds)
        {
            char dimName[NC_MAX_NAME + 1] = {};
            size_t length = 0;
            nc_inq_dim(ncid, d, dimName, &length);
            v.dims.emplace_back(dimName);
            v.sizes.push_back(length);
            total *= length;
        }
        v.values.resize(total);
        if (total > 0)
            if (int status = nc_get_var_double(ncid, id, v.values.data()); status != NC_NOERR)
                fail("cannot read " + std::string(name) + ": " + nc_strerror(status));
        v.type = attribute(ncid, id, "Type");
        std::transform(v.type.begin(), v.type.end(), v.type.begin(), [](unsigned char c) { return std::tolower(c); });
        v.present = true;
        return v;
    }

    // Cartesian metres of a position or view; spherical values are (azimuth, elevation, radius).
    Vec3 cartesian(const SmallVar& v, const char* name, std::initializer_list<std::pair<const char*, size_t>> index,
                   std::vector<std::string>& warnings) const
    {
        auto component = [&](size_t c) {
            std::vector<std::pair<const char*, size_t>> full(index);
            full.emplace_back("C", c);
            return v.at(full);
        };
        if (v.size("C") != 3)
            fail(std::string(name) + " has no coordinate dimension C of size 3");
        const double a = component(0), b = component(1), c = component(2);
        if (v.type.empty())
        {
            const std::string warning = std::string(name) + " has no Type attribute; read as cartesian";
            if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
                warnings.push_back(warning);
        }
        else if (v.type == "spherical")
        {
            const double az = a / degrees, el = b / degrees;
            return {c * std::cos(el) * std::cos(az), c * std::cos(el) * std::sin(az), c * std::sin(el)};
        }
        else if (v.type != "cartesian")
            fail(std::string(name) + " has the unknown coordinate type \"" + v.type + "\"");
        return {a, b, c};
    }

    int ncid;
    const std::string& path;
};

}  // namespace

double angleBetween(double azimuth1, double elevation1, double azimuth2, double elevation2)
{
    const double a1 = azimuth1 / degrees, e1 = elevation1 / degrees;
    const double a2 = azimuth2 / degrees, e2 = elevation2 / degrees;
    const double c = std::sin(e1) * std::sin(e2) + std::cos(e1) * std::cos(e2) * std::cos(a1 - a2);
    return std::acos(std::clamp(c, -1.0, 1.0)) * degrees;
}

BrirFile::BrirFile(const std::string& path) : path_(path)
{
    if (!std::filesystem::is_regular_file(path))
        throw BrirException("SOFA file not found: " + path);
    if (int status = nc_open(path.c_str(), NC_NOWRITE, &ncid); status != NC_NOERR)
    {
        ncid = -1;
        throw BrirException(path + ": not a SOFA file (" + nc_strerror(status) + ")");
    }
    try
    {
        open();
    }
    catch (...)
    {
        nc_close(ncid);
        ncid = -1;
        throw;
    }
}

void BrirFile::open()
{
    const Reader in(ncid, path_);
    if (attribute(ncid, NC_GLOBAL, "Conventions") != "SOFA")
        in.fail("not a SOFA file (no global attribute Conventions = \"SOFA\")");
    convention_ = attribute(ncid, NC_GLOBAL, "SOFAConventions");
    if (std::find(std::begin(supportedConventions), std::end(supportedConventions), convention_) ==
        std::end(supportedConventions))
        in.fail("unsupported SOFA convention \"" + convention_ +
                "\" (expected MultiSpeakerBRIR, SingleRoomMIMOSRIR, GeneralFIR-E, SingleRoomSRIR or SingleRoomDRIR)");

    if (nc_inq_varid(ncid, "Data.IR", &irVar) != NC_NOERR)
        in.fail("no variable Data.IR");
    int ndims = 0;
    nc_inq_varndims(ncid, irVar, &ndims);
    std::array<int, NC_MAX_VAR_DIMS> dimIds{};
    nc_inq_vardimid(ncid, irVar, dimIds.data());
    std::map<std::string, size_t> sizes;
    std::string names;
    for (int d = 0; d < ndims; ++d)
    {
        char name[NC_MAX_NAME + 1] = {};
        size_t length = 0;
        nc_inq_dim(ncid, dimIds[static_cast<size_t>(d)], name, &length);
        const std::string s(name);
        names += (d ? " " : "") + s;
        sizes[s] = length;
        int* axis = s == "M" ? &axisM : s == "R" ? &axisR : s == "E" ? &axisE : s == "N" ? &axisN : nullptr;
        if (!axis)
            in.fail("Data.IR has an unknown dimension " + s + " (dimensions " + names + ")");
        *axis = d;
    }
    if (axisM < 0 || axisR < 0 || axisN < 0 || (ndims == 4 && axisE < 0) || ndims < 3 || ndims > 4)
        in.fail("Data.IR has dimensions (" + names + "), expected M R N or M R with E and N");
    if (sizes["R"] != 2)
        in.fail("Data.IR has " + std::to_string(sizes["R"]) + " receivers (R), expected 2 ears");
    n = sizes["N"];
    const size_t m = sizes["M"];
    emitterCount = axisE >= 0 ? sizes["E"] : 1;
    if (m == 0 || n == 0 || emitterCount == 0)
        in.fail("Data.IR holds no impulse responses");

    const SmallVar rate = in.variable("Data.SamplingRate", true);
    for (double r : rate.values)
    {
        if (!(r > 0.0) || !std::isfinite(r))
            in.fail("Data.SamplingRate holds no valid sampling rate");
        if (r != rate.values.front())
            in.fail("Data.SamplingRate mixes sampling rates (" + std::to_string(rate.values.front()) + " and " +
                    std::to_string(r) + " Hz)");
    }
    if (rate.values.empty())
        in.fail("Data.SamplingRate is empty");
    sampleRate_ = rate.values.front();

    // Ears: the left one lies at larger y in the listener's frame.
    const SmallVar receivers = in.variable("ReceiverPosition", false);
    if (receivers.present && receivers.size("R") == 2)
    {
        const double y0 = in.cartesian(receivers, "ReceiverPosition", {{"R", 0}}, warnings_).y;
        const double y1 = in.cartesian(receivers, "ReceiverPosition", {{"R", 1}}, warnings_).y;
        if (y0 == y1)
            warnings_.push_back("ReceiverPosition does not tell the ears apart; receiver 1 taken as the left ear");
        leftReceiver = y1 > y0 ? 1 : 0;
    }
    else
        warnings_.push_back("no ReceiverPosition; receiver 1 taken as the left ear");

    const SmallVar delay = in.variable("Data.Delay", false);
    delays.assign(delay.present ? delay.size("M") : 1, std::vector<double>(2 * emitterCount, 0.0));
    for (size_t i = 0; delay.present && i < delays.size(); ++i)
        for (size_t r = 0; r < 2; ++r)
            for (size_t e = 0; e < emitterCount; ++e)
            {
                const double d = delay.at({{"M", i}, {"R", r}, {"E", e}});
                if (!std::isfinite(d) || d < 0.0 || d > static_cast<double>(maxDelaySamples))
                    in.fail("Data.Delay[" + std::to_string(i) + "] is not a delay in samples (" + std::to_string(d) + ")");
                delays[i][r * emitterCount + e] = d;
            }

    // Head orientations.
    const SmallVar view = in.variable("ListenerView", true);
    const SmallVar up = in.variable("ListenerUp", false);
    for (size_t i = 0; i < m; ++i)
    {
        const Vec3 v = in.cartesian(view, "ListenerView", {{"M", i}}, warnings_);
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (!(length > 0.0))
            in.fail("ListenerView[" + std::to_string(i) + "] is not a direction");
        const double pitch = std::asin(std::clamp(v.z / length, -1.0, 1.0)) * degrees;
        if (std::abs(pitch) > maxTiltDegrees)
            in.fail("ListenerView[" + std::to_string(i) + "] tilts the head (elevation " + std::to_string(pitch) +
                    " degrees); only head yaw is supported");
        if (up.present)
        {
            const Vec3 u = in.cartesian(up, "ListenerUp", {{"M", i}}, warnings_);
            const double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
            if (!(ul > 0.0) || std::acos(std::clamp(u.z / ul, -1.0, 1.0)) * degrees > maxTiltDegrees)
                in.fail("ListenerUp[" + std::to_string(i) + "] tilts the head; only head yaw is supported");
        }
        double yaw = -std::atan2(v.y, v.x) * degrees;
        if (yaw <= -180.0)
            yaw += 360.0;
        views_.push_back({i, yaw});
    }

    // Loudspeaker directions: emitter + source - listener, at the first measurement.
    const SmallVar emitter = in.variable("EmitterPosition", false);
    const SmallVar source = in.variable("SourcePosition", false);
    const SmallVar listener = in.variable("ListenerPosition", false);
    if (!source.present && !emitter.present)
        in.fail("neither SourcePosition nor EmitterPosition is given");
    const Vec3 l = listener.present ? in.cartesian(listener, "ListenerPosition", {{"M", 0}}, warnings_) : Vec3{};
    const Vec3 s = source.present ? in.cartesian(source, "SourcePosition", {{"M", 0}}, warnings_) : Vec3{};
    for (size_t e = 0; e < emitterCount; ++e)
    {
        const Vec3 p = emitter.present ? in.cartesian(emitter, "EmitterPosition", {{"E", e}, {"M", 0}}, warnings_) : Vec3{};
        const Vec3 d{p.x + s.x - l.x, p.y + s.y - l.y, p.z + s.z - l.z};
        if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0)
            in.fail("emitter " + std::to_string(e) + " stands at the listener's position");
        emitters_.push_back({-std::atan2(d.y, d.x) * degrees, std::atan2(d.z, std::hypot(d.x, d.y)) * degrees});
    }
}

BrirFile::~BrirFile()
{
    if (ncid >= 0)
        nc_close(ncid);
}

BrirPair BrirFile::read(size_t emitter, size_t measurement) const
{
    BrirPair pair;
    const auto where = [&](size_t receiver) {
        std::ostringstream s;
        s << path_ << ": Data.IR[M=" << measurement << ", R=" << receiver;
        if (axisE >= 0)
            s << ", E=" << emitter;
        s << "]";
        return s.str();
    };
    bool silent = true;
    for (size_t ear = 0; ear < 2; ++ear)
    {
        const size_t receiver = ear == 0 ? leftReceiver : 1 - leftReceiver;
        std::array<size_t, 4> start{}, count{1, 1, 1, 1};
        start[static_cast<size_t>(axisM)] = measurement;
        start[static_cast<size_t>(axisR)] = receiver;
        if (axisE >= 0)
            start[static_cast<size_t>(axisE)] = emitter;
        count[static_cast<size_t>(axisN)] = n;
        std::vector<double> samples(n);
        if (int status = nc_get_vara_double(ncid, irVar, start.data(), count.data(), samples.data()); status != NC_NOERR)
            throw BrirException(where(receiver) + ": read error (" + nc_strerror(status) + ")");
        for (double x : samples)
        {
            if (!std::isfinite(x))
                throw BrirException(where(receiver) + " holds NaN or infinite samples");
            silent = silent && x == 0.0;
        }
        const auto& row = delays[std::min(measurement, delays.size() - 1)];
        const auto lead = static_cast<size_t>(std::lround(row[receiver * emitterCount + emitter]));
        auto& out = ear == 0 ? pair.left : pair.right;
        out.assign(lead, 0.0);
        out.insert(out.end(), samples.begin(), samples.end());
    }
    if (silent)
        throw BrirException(where(leftReceiver) + " is zero in both ears");
    const size_t length = std::max(pair.left.size(), pair.right.size());
    pair.left.resize(length, 0.0);
    pair.right.resize(length, 0.0);
    return pair;
}

}  // namespace quolt::veskadata
