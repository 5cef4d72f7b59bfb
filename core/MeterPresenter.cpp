#include "core/MeterPresenter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quolt::mirova::core {

namespace {

struct Breakpoint {
    float levelDb;
    float position;
};

constexpr std::array<Breakpoint, 6> meterScale{
    {{-96.0f, 0.0f}, {-48.0f, 0.2f}, {-24.0f, 0.4f}, {-12.0f, 0.6f}, {-6.0f, 0.8f}, {0.0f, 1.0f}}};

constexpr float indicatorFallPerPing = 0.01f;

} // namespace

float meterPosition(float levelDb)
{
    if (!(levelDb > meterScale.front().levelDb)) {
        return meterScale.front().position;
    }
    for (std::size_t i = 1; i < meterScale.size(); ++i) {
        const Breakpoint& upper = meterScale[i];
        if (levelDb <= upper.levelDb) {
            const Breakpoint& lower = meterScale[i - 1];
            return lower.position
                 + (levelDb - lower.levelDb) / (upper.levelDb - lower.levelDb) * (upper.position - lower.position);
        }
    }
    return meterScale.back().position;
}

MeterPresenter::MeterPresenter(std::unique_ptr<IMeter> meter_, IPinger& pinger_, LevelSource levelSource_)
    : meter(std::move(meter_)), pinger(pinger_), levelSource(std::move(levelSource_))
{
    pinger.addListener(this);
    pinged();
}

MeterPresenter::~MeterPresenter() { pinger.removeListener(this); }

void MeterPresenter::pinged()
{
    const engine::Level level = levelSource();
    const float oldBar = meter->getBar();
    const float bar = std::clamp(oldBar + 0.5f * (meterPosition(level.rms) - oldBar), 0.0f, 1.0f);
    const float peak = meterPosition(level.peak);
    const float oldIndicator = meter->getIndicator();
    const float indicator = std::clamp(peak >= oldIndicator ? peak : oldIndicator - indicatorFallPerPing, 0.0f, 1.0f);
    meter->setBarAndIndicator(bar, indicator);
    meter->showWarningColor(level.peak > 0.0f);
}

} // namespace quolt::mirova::core
