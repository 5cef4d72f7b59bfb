// Writes a large MultiSpeakerBRIR SOFA file (float32, uncompressed) for timing and measuring
// `veska-data build --brir` on it: VIEWS head yaws on an even grid, 2 receivers, EMITTERS
// emitters (the built-in loudspeaker directions first, then filler around the horizon), N samples
// of a decaying noise tail. Written one measurement at a time, so it needs little memory.
// Usage: veska-data-large-sofa FILE [VIEWS EMITTERS N]

#include "tools/veska-data/src/DataSet.h"

#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void check(int status, const char* what)
{
    if (status != NC_NOERR)
    {
        std::fprintf(stderr, "%s: %s\n", what, nc_strerror(status));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5)
    {
        std::fprintf(stderr, "usage: %s FILE [VIEWS EMITTERS N]\n", argv[0]);
        return 2;
    }
    const size_t m = argc == 5 ? std::strtoul(argv[2], nullptr, 10) : 180;
    const size_t e = argc == 5 ? std::strtoul(argv[3], nullptr, 10) : 32;
    const size_t n = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 24576;
    std::vector<std::pair<double, double>> emitters;  // SOFA azimuth (to the left), elevation
    for (const auto& p : quolt::veskadata::embeddedSpeakerPositions())
        emitters.emplace_back(-p.azimuth, p.elevation);
    for (size_t k = emitters.size(); k < e; ++k)
        emitters.emplace_back(7.0 + 360.0 * static_cast<double>(k) / static_cast<double>(e), -20.0);
    emitters.resize(e);

    int ncid = 0, dI, dC, dR, dE, dM, dN;
    check(nc_create(argv[1], NC_CLOBBER | NC_NETCDF4, &ncid), "create");
    auto text = [&](int var, const char* name, const std::string& value) {
        check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()), name);
    };
    text(NC_GLOBAL, "Conventions", "SOFA");
    text(NC_GLOBAL, "SOFAConventions", "MultiSpeakerBRIR");
    check(nc_def_dim(ncid, "I", 1, &dI), "I");
    check(nc_def_dim(ncid, "C", 3, &dC), "C");
    check(nc_def_dim(ncid, "R", 2, &dR), "R");
    check(nc_def_dim(ncid, "E", e, &dE), "E");
    check(nc_def_dim(ncid, "M", m, &dM), "M");
    check(nc_def_dim(ncid, "N", n, &dN), "N");
    auto define = [&](const char* name, std::vector<int> dims, nc_type type, const char* coordinates) {
        int var = 0;
        check(nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &var), name);
        if (coordinates)
            text(var, "Type", coordinates);
        return var;
    };
    const int vListener = define("ListenerPosition", {dI, dC}, NC_DOUBLE, "cartesian");
    const int vView = define("ListenerView", {dM, dC}, NC_DOUBLE, "spherical");
    const int vReceiver = define("ReceiverPosition", {dR, dC, dI}, NC_DOUBLE, "cartesian");
    const int vSource = define("SourcePosition", {dI, dC}, NC_DOUBLE, "cartesian");
    const int vEmitter = define("EmitterPosition", {dE, dC, dI}, NC_DOUBLE, "spherical");
    const int vIr = define("Data.IR", {dM, dR, dE, dN}, NC_FLOAT, nullptr);
    check(nc_def_var_chunking(ncid, vIr, NC_CONTIGUOUS, nullptr), "contiguous");
    const int vRate = define("Data.SamplingRate", {dI}, NC_DOUBLE, nullptr);
    text(vRate, "Units", "hertz");
    const int vDelay = define("Data.Delay", {dI, dR}, NC_DOUBLE, nullptr);
    check(nc_enddef(ncid), "enddef");

    const double zero[3] = {0, 0, 0}, receivers[6] = {0, 0.09, 0, 0, -0.09, 0}, rate = 48000.0, delays[2] = {0, 0};
    std::vector<double> views, positions;
    for (size_t i = 0; i < m; ++i)
        views.insert(views.end(), {-180.0 + 360.0 * static_cast<double>(i) / static_cast<double>(m), 0.0, 1.0});
    for (const auto& [az, el] : emitters)
        positions.insert(positions.end(), {az, el, 2.0});
    check(nc_put_var_double(ncid, vListener, zero), "ListenerPosition");
    check(nc_put_var_double(ncid, vView, views.data()), "ListenerView");
    check(nc_put_var_double(ncid, vReceiver, receivers), "ReceiverPosition");
    check(nc_put_var_double(ncid, vSource, zero), "SourcePosition");
    check(nc_put_var_double(ncid, vEmitter, positions.data()), "EmitterPosition");
    check(nc_put_var_double(ncid, vRate, &rate), "Data.SamplingRate");
    check(nc_put_var_double(ncid, vDelay, delays), "Data.Delay");

    // One measurement per write: a direct impulse at 100, then noise falling 60 dB in 0.3 s.
    std::vector<float> slice(2 * e * n);
    uint64_t state = 0x2545f4914f6cdd1dull;
    const double decay = std::log(1000.0) / (0.3 * rate);
    for (size_t i = 0; i < m; ++i)
    {
        for (size_t k = 0; k < 2 * e; ++k)
            for (size_t t = 0; t < n; ++t)
            {
                state ^= state << 13, state ^= state >> 7, state ^= state << 17;
                const double noise = 2.0 * static_cast<double>(state >> 11) / 9007199254740992.0 - 1.0;
                slice[k * n + t] = t == 100 ? 1.0f : t > 300 ? static_cast<float>(0.05 * noise * std::exp(-decay * static_cast<double>(t - 300))) : 0.0f;
            }
        const size_t start[4] = {i, 0, 0, 0}, count[4] = {1, 2, e, n};
        check(nc_put_vara_float(ncid, vIr, start, count, slice.data()), "Data.IR");
    }
    check(nc_close(ncid), "close");
    std::printf("%s: %zu views x 2 receivers x %zu emitters x %zu samples, float32 (%.2f GB of samples)\n", argv[1], m, e, n,
                static_cast<double>(m * 2 * e * n * 4) / 1e9);
    return 0;
}
