#pragma once

#include <cstddef>
#include <string>

// The host parameters' ids (as hosts save and automate them) and the ranges that other places
// must agree with: the parameter table is built from these, and the editor's presenters and the
// offline renderer's options take their limits from here.
namespace quolt::mirova::params {

inline constexpr const char* setup = "setup";
inline constexpr const char* hpcModel = "hpc_model";
inline constexpr const char* hpcFilter = "hpc_filter";
inline constexpr const char* hpcLowShelf = "hpc_ls";
inline constexpr const char* hpcHighShelf = "hpc_hs";
inline constexpr const char* ambience = "ambience";
inline constexpr const char* itdScaleFactor = "itd_scale_factor";
inline constexpr const char* masterGain = "master_gain";
inline constexpr const char* yaw = "yaw";
inline constexpr const char* pitch = "pitch";
inline constexpr const char* roll = "roll";
inline constexpr const char* lfeLevel = "lfe_level";
inline constexpr const char* bypassDownMix = "bypass_downmix";

// "channel_<n>_state" of loudspeaker channel n, counted from 1.
inline std::string channelState(std::size_t channel) { return "channel_" + std::to_string(channel) + "_state"; }

template <typename T>
struct Range {
    T minimum;
    T maximum;
    T defaultValue;
};

inline constexpr Range<float> hpcShelfDb{-4.0f, 4.0f, 0.0f};
inline constexpr Range<int> ambienceRange{-100, 100, 0};
inline constexpr Range<int> itdScalePercent{70, 130, 100};
inline constexpr Range<float> masterGainDb{-96.0f, 12.0f, 0.0f};
inline constexpr Range<int> headAngleDegrees{-180, 180, 0};

} // namespace quolt::mirova::params
