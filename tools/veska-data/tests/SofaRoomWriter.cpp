#include "tools/veska-data/tests/SofaRoomWriter.h"

#include "tools/veska-data/src/DataSet.h"

#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace quolt::veskadata::test
{
namespace
{

void check(int status, const char* what)
{
    if (status != NC_NOERR)
        throw std::runtime_error(std::string(what) + ": " + nc_strerror(status));
}

void text(int ncid, int var, const char* name, const std::string& value)
{
    check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()), name);
}

// Uniform noise of unit RMS, the same for the same seed.
class Noise
{
public:
    explicit Noise(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    double next()
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return std::sqrt(3.0) * (2.0 * static_cast<double>(state >> 11) / 9007199254740992.0 - 1.0);
    }

private:
    uint64_t state;
};

}  // namespace

std::vector<double> sofaRoomResponse(const SofaRoom& room, size_t view, size_t emitter, bool leftEar)
{
    const double deg = std::numbers::pi / 180.0;
    const double rel = (room.emitters[emitter].first - room.views[view]) * deg;
    const double g = leftEar ? 1.0 + 0.5 * std::sin(rel) : 1.0 - 0.5 * std::sin(rel);
    const long shift = leftEar ? 0 : room.rightEarDelay;
    std::vector<double> x(room.length, 0.0);
    auto put = [&](long t, double value) {
        t -= shift;
        if (t >= 0 && static_cast<size_t>(t) < x.size())
            x[static_cast<size_t>(t)] += value;
    };
    put(100, g);
    put(static_cast<long>(reflectionA), g * 0.02 * static_cast<double>(emitter + 1));
    put(static_cast<long>(reflectionA + reflectionBOffset) + std::lround(room.views[view]), g * 0.2);
    Noise tail(((view * 2 + (leftEar ? 0 : 1)) * 1000 + emitter) * 2 + 1);
    Noise floor(((view * 2 + (leftEar ? 0 : 1)) * 1000 + emitter) * 2 + 2);
    const double decayPerSample = std::log(1000.0) / (room.decaySeconds * room.sampleRate);  // amplitude, 60 dB
    for (size_t t = 0; t < room.length; ++t)
    {
        if (room.tailLevel > 0.0 && t >= reflectionA)
            put(static_cast<long>(t), g * room.tailLevel * std::exp(-decayPerSample * static_cast<double>(t - reflectionA)) * tail.next());
        if (room.noiseLevel > 0.0)
            put(static_cast<long>(t), room.noiseLevel * floor.next());
    }
    return x;
}

std::vector<std::pair<std::string, std::string>> mapEveryLoudspeakerTo(int emitter)
{
    std::vector<std::pair<std::string, std::string>> map{{"LFE", std::to_string(emitter)}};
    for (const auto& p : embeddedSpeakerPositions())
        map.emplace_back(std::to_string(p.azimuth) + "/" + std::to_string(p.elevation), std::to_string(emitter));
    return map;
}

std::vector<double> yawGrid(double step, double from, double to)
{
    std::vector<double> yaws;
    for (double y = from; y < to - 1e-9; y += step)
        yaws.push_back(y);
    return yaws;
}

void writeSofaRoom(const std::string& path, const SofaRoom& room)
{
    const double deg = std::numbers::pi / 180.0;
    const bool single = room.layout == IrLayout::SingleEmitter;
    const size_t m = room.views.size();
    const size_t e = room.emitters.size();
    const size_t n = room.length;
    int ncid = 0;
    check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid), "create");
    text(ncid, NC_GLOBAL, "Conventions", "SOFA");
    text(ncid, NC_GLOBAL, "SOFAConventions", room.convention);
    int dI, dC, dR, dE, dM, dN;
    check(nc_def_dim(ncid, "I", 1, &dI), "I");
    check(nc_def_dim(ncid, "C", 3, &dC), "C");
    check(nc_def_dim(ncid, "R", 2, &dR), "R");
    check(nc_def_dim(ncid, "E", e, &dE), "E");
    check(nc_def_dim(ncid, "M", m, &dM), "M");
    check(nc_def_dim(ncid, "N", n, &dN), "N");
    auto define = [&](const char* name, std::vector<int> dims, bool position) {
        int var = 0;
        check(nc_def_var(ncid, name, NC_DOUBLE, static_cast<int>(dims.size()), dims.data(), &var), name);
        if (position && room.coordinates != Coordinates::Untyped)
            text(ncid, var, "Type", room.coordinates == Coordinates::Spherical ? "spherical" : "cartesian");
        return var;
    };
    const bool cartesian = room.coordinates != Coordinates::Spherical;
    // A listener away from the origin shows that positions are taken relative to it.
    const double listener[3] = {cartesian ? 1.0 : 0.0, cartesian ? 2.0 : 0.0, cartesian ? 0.5 : 0.0};
    auto position = [&](double az, double el, double r, double* out) {
        if (cartesian)
        {
            out[0] = listener[0] + r * std::cos(el * deg) * std::cos(az * deg);
            out[1] = listener[1] + r * std::cos(el * deg) * std::sin(az * deg);
            out[2] = listener[2] + r * std::sin(el * deg);
        }
        else
            out[0] = az, out[1] = el, out[2] = r;
    };

    const int vListener = define("ListenerPosition", {dI, dC}, true);
    const int vView = define("ListenerView", {dM, dC}, true);
    const int vReceiver = define("ReceiverPosition", {dR, dC, dI}, false);
    text(ncid, vReceiver, "Type", "cartesian");
    const int vSource = define("SourcePosition", {single ? dM : dI, dC}, true);
    const int vEmitter = define("EmitterPosition", {dE, dC, dI}, true);
    std::vector<int> irDims = room.layout == IrLayout::EmitterBeforeSamples ? std::vector<int>{dM, dR, dE, dN}
                              : room.layout == IrLayout::EmitterAfterSamples ? std::vector<int>{dM, dR, dN, dE}
                                                                              : std::vector<int>{dM, dR, dN};
    const int vIr = define("Data.IR", irDims, false);
    if (room.checksummed)
    {
        std::vector<size_t> chunk;
        for (int d : irDims)
            chunk.push_back(d == dM ? 1 : d == dR ? 2 : d == dE ? e : n);
        check(nc_def_var_chunking(ncid, vIr, NC_CHUNKED, chunk.data()), "chunking");
        check(nc_def_var_fletcher32(ncid, vIr, NC_FLETCHER32), "fletcher32");
    }
    else if (room.compressed)
        check(nc_def_var_deflate(ncid, vIr, 1, 1, 4), "deflate");
    else
        check(nc_def_var_chunking(ncid, vIr, NC_CONTIGUOUS, nullptr), "contiguous");
    const int vRate = define("Data.SamplingRate", {dI}, false);
    text(ncid, vRate, "Units", "hertz");
    const int vDelay = define("Data.Delay", {dI, dR}, false);
    check(nc_enddef(ncid), "enddef");

    const double zero[3] = {0, 0, 0};
    check(nc_put_var_double(ncid, vListener, cartesian ? listener : zero), "ListenerPosition");
    std::vector<double> views;
    for (double v : room.views)
    {
        if (cartesian)
            views.insert(views.end(), {std::cos(room.viewElevation * deg) * std::cos(v * deg),
                                       std::cos(room.viewElevation * deg) * std::sin(v * deg), std::sin(room.viewElevation * deg)});
        else
            views.insert(views.end(), {v, room.viewElevation, 1.0});
    }
    check(nc_put_var_double(ncid, vView, views.data()), "ListenerView");
    const double leftY = room.swapReceivers ? -0.09 : 0.09;
    const double receivers[6] = {0, leftY, 0, 0, -leftY, 0};
    check(nc_put_var_double(ncid, vReceiver, receivers), "ReceiverPosition");
    std::vector<double> sources, emitters;
    for (size_t i = 0; i < (single ? m : 1); ++i)
    {
        double p[3];
        if (single)
            position(room.emitters[0].first, room.emitters[0].second, 2.0, p);
        else
            position(0, 0, 0, p);
        if (!single && !cartesian)
            p[0] = p[1] = p[2] = 0.0;
        sources.insert(sources.end(), p, p + 3);
    }
    for (size_t k = 0; k < e; ++k)
    {
        double p[3] = {0, 0, 0};
        if (!single)
        {
            position(room.emitters[k].first, room.emitters[k].second, 2.0, p);
            if (cartesian)
                for (int c = 0; c < 3; ++c)
                    p[c] -= listener[c];
        }
        emitters.insert(emitters.end(), p, p + 3);
    }
    check(nc_put_var_double(ncid, vSource, sources.data()), "SourcePosition");
    check(nc_put_var_double(ncid, vEmitter, emitters.data()), "EmitterPosition");
    check(nc_put_var_double(ncid, vRate, &room.sampleRate), "Data.SamplingRate");
    const double delays[2] = {0.0, static_cast<double>(room.rightEarDelay)};
    check(nc_put_var_double(ncid, vDelay, delays), "Data.Delay");

    std::vector<double> data(m * 2 * e * n, 0.0);
    for (size_t i = 0; i < m; ++i)
        for (size_t r = 0; r < 2; ++r)
            for (size_t k = 0; k < e; ++k)
            {
                const std::vector<double> x = sofaRoomResponse(room, i, k, (r == 0) != room.swapReceivers);
                for (size_t s = 0; s < n; ++s)
                {
                    const size_t index = room.layout == IrLayout::EmitterBeforeSamples ? ((i * 2 + r) * e + k) * n + s
                                         : room.layout == IrLayout::EmitterAfterSamples ? ((i * 2 + r) * n + s) * e + k
                                                                                        : (i * 2 + r) * n + s;
                    data[index] = x[s];
                }
            }
    if (room.nan)
        data[0] = std::numeric_limits<double>::quiet_NaN();
    check(nc_put_var_double(ncid, vIr, data.data()), "Data.IR");
    check(nc_close(ncid), "close");
}

}  // namespace quolt::veskadata::test
