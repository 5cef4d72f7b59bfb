#pragma once

#include "core/IServices.h"
#include "core/IWidgets.h"
#include "engine/IEngine.h"

#include <functional>
#include <memory>

namespace quolt::mirova::core {

// Meter position (0 to 1) of a level in dB: linear between -96, -48, -24, -12, -6 and 0 dB at
// 0, 0.2, 0.4, 0.6, 0.8 and 1; 0 at or below -96 dB (and for NaN), 1 above 0 dB.
float meterPosition(float levelDb);

// On each ping (and once at construction) the bar moves halfway towards the RMS level and the
// indicator jumps up to the peak or falls by 0.01; the indicator turns to the warning colour
// while the peak is above 0 dB. The pinger is referenced, the meter owned.
class MeterPresenter final : public IPresenter, IPinger::Listener {
public:
    // levelSource: the current level pair, bar (RMS) level first, peak level second.
    using LevelSource = std::function<engine::Level()>;

    MeterPresenter(std::unique_ptr<IMeter> meter, IPinger& pinger, LevelSource levelSource);
    ~MeterPresenter() override;

private:
    void pinged() override;

    std::unique_ptr<IMeter> meter;
    IPinger& pinger;
    LevelSource levelSource;
};

} // namespace quolt::mirova::core
