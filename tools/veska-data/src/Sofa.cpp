#include "tools/veska-data/src/Sofa.h"

#include <mysofa.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace quolt::veskadata
{
namespace
{

struct SofaFree
{
    void operator()(MYSOFA_HRTF* h) const { mysofa_free(h); }
};

std::string describe(int err)
{
    switch (err)
    {
    case MYSOFA_INVALID_FORMAT: return "not a SOFA file or an unsupported layout";
    case MYSOFA_UNSUPPORTED_FORMAT: return "unsupported SOFA format";
    case MYSOFA_NO_MEMORY: return "out of memory";
    case MYSOFA_READ_ERROR: return "read error";
    case MYSOFA_INVALID_ATTRIBUTES: return "invalid SOFA attributes";
    case MYSOFA_INVALID_DIMENSIONS: return "invalid SOFA dimensions";
    case MYSOFA_INVALID_DIMENSION_LIST: return "invalid SOFA dimension list";
    case MYSOFA_INVALID_COORDINATE_TYPE: return "invalid SOFA coordinate type";
    case MYSOFA_ONLY_EMITTER_WITH_ECI_SUPPORTED: return "only one emitter is supported";
    case MYSOFA_ONLY_DELAYS_WITH_IR_OR_MR_SUPPORTED: return "unsupported delay layout";
    case MYSOFA_ONLY_THE_SAME_SAMPLING_RATE_SUPPORTED: return "mixed sampling rates";
    case MYSOFA_RECEIVERS_WITH_RCI_SUPPORTED: return "unsupported receiver layout";
    case MYSOFA_RECEIVERS_WITH_CARTESIAN_SUPPORTED: return "unsupported receiver coordinates";
    case MYSOFA_INVALID_RECEIVER_POSITIONS: return "invalid receiver positions";
    case MYSOFA_ONLY_SOURCES_WITH_MC_SUPPORTED: return "unsupported source layout";
    default: return "error " + std::to_string(err);
    }
}

}  // namespace

MeasuredHrirSet loadSofa(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        throw SofaException("SOFA file not found: " + path);
    int err = MYSOFA_OK;
    std::unique_ptr<MYSOFA_HRTF, SofaFree> hrtf(mysofa_load(path.c_str(), &err));
    if (!hrtf || err != MYSOFA_OK)
        throw SofaException("cannot read SOFA file " + path + ": " + describe(err));
    if (int check = mysofa_check(hrtf.get()); check != MYSOFA_OK)
        throw SofaException("SOFA file " + path + " is not a usable SimpleFreeFieldHRIR set: " + describe(check));
    const unsigned m = hrtf->M;
    const unsigned r = hrtf->R;
    const unsigned n = hrtf->N;
    if (r != 2)
        throw SofaException("SOFA file " + path + " has " + std::to_string(r) + " receivers, expected 2 ears");
    if (m == 0 || n == 0 || hrtf->DataIR.elements < m * r * n || hrtf->SourcePosition.elements < m * 3)
        throw SofaException("SOFA file " + path + " holds no impulse responses");
    if (hrtf->DataSamplingRate.elements < 1 || !(hrtf->DataSamplingRate.values[0] > 0.0f))
        throw SofaException("SOFA file " + path + " has no valid sampling rate");

    // Cartesian source positions: x to the front, y to the left, z up (SOFA convention).
    mysofa_tocartesian(hrtf.get());

    MeasuredHrirSet set;
    set.sampleRate = hrtf->DataSamplingRate.values[0];
    set.title = std::filesystem::path(path).filename().string();
    if (const char* title = mysofa_getAttribute(hrtf->attributes, const_cast<char*>("Title")); title && *title)
        set.title = title;
    const float* delays = hrtf->DataDelay.values;
    const unsigned delayCount = hrtf->DataDelay.elements;
    for (unsigned i = 0; i < m; ++i)
    {
        const double x = hrtf->SourcePosition.values[3 * i];
        const double y = hrtf->SourcePosition.values[3 * i + 1];
        const double z = hrtf->SourcePosition.values[3 * i + 2];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || (x == 0.0 && y == 0.0 && z == 0.0))
            continue;
        MeasuredDirection d;
        d.azimuth = std::atan2(-y, x) * 180.0 / std::numbers::pi;
        if (d.azimuth <= -180.0)
            d.azimuth += 360.0;
        d.elevation = std::atan2(z, std::hypot(x, y)) * 180.0 / std::numbers::pi;
        bool finite = true;
        for (unsigned ear = 0; ear < 2; ++ear)
        {
            // Data.Delay is either one pair for all measurements or one pair per measurement.
            size_t delay = 0;
            if (delayCount == 2)
                delay = static_cast<size_t>(std::max(0.0f, std::round(delays[ear])));
            else if (delayCount >= 2 * m)
                delay = static_cast<size_t>(std::max(0.0f, std::round(delays[2 * i + ear])));
            delay = std::min<size_t>(delay, 4096);
            std::vector<double>& out = ear == 0 ? d.left : d.right;
            out.assign(n + delay, 0.0);
            const float* ir = hrtf->DataIR.values + (static_cast<size_t>(i) * r + ear) * n;
            for (unsigned k = 0; k < n; ++k)
            {
                finite = finite && std::isfinite(ir[k]);
                out[delay + k] = ir[k];
            }
        }
        if (!finite)
            continue;
        const size_t length = std::max(d.left.size(), d.right.size());
        d.left.resize(length, 0.0);
        d.right.resize(length, 0.0);
        set.directions.push_back(std::move(d));
    }
    if (set.directions.empty())
        throw SofaException("SOFA file " + path + " holds no usable measurement directions");
    return set;
}

}  // namespace quolt::veskadata
