#pragma once

// Free numeric helpers shared by the DSP code.

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace talm {

template <typename T>
inline constexpr T pi = static_cast<T>(3.141592653589793);
template <>
inline constexpr float pi<float> = 3.1415927f;

template <std::floating_point T>
constexpr T degreesToRadians(T degrees) { return degrees * pi<T> / T(180); }
template <std::floating_point T>
constexpr T radiansToDegrees(T radians) { return radians * T(180) / pi<T>; }

struct Volume {
    template <std::floating_point T>
    static T gain(T db) { return std::pow(T(10), db / T(20)); }

    // 0 at or below the floor.
    template <std::floating_point T>
    static T gain(T db, T floorDb) { return db <= floorDb ? T(0) : gain(db); }

    // The floor for a gain at or below 0.
    template <std::floating_point T>
    static T decibel(T gain, T floorDb) { return gain <= T(0) ? floorDb : T(20) * std::log10(gain); }
};

// Conversions between std::chrono durations and sample counts, truncated toward zero.
struct SampleDuration {
    template <typename Rep, typename Period>
    static std::uint64_t toSamples(std::chrono::duration<Rep, Period> duration, double sampleRate)
    {
        const long double samples = static_cast<long double>(duration.count()) * sampleRate
                                    * Period::num / Period::den;
        return samples > 0 ? static_cast<std::uint64_t>(samples) : 0;
    }

    // Duration is e.g. std::chrono::milliseconds; a non-positive rate gives a zero duration.
    template <typename Duration>
    static Duration toDuration(std::uint64_t count, double sampleRate)
    {
        using Period = typename Duration::period;
        using Rep = typename Duration::rep;
        if (!(sampleRate > 0))
            return Duration(0);
        const long double value = static_cast<long double>(count) * Period::den / (sampleRate * Period::num);
        return Duration(static_cast<Rep>(std::is_floating_point_v<Rep> ? std::trunc(value) : value));
    }
};

// Relative comparison at ten machine epsilons; 0 equals only 0.
template <std::floating_point T>
bool isEqual(T a, T b)
{
    const T diff = std::fabs(a - b);
    const T tolerance = T(10) * std::numeric_limits<T>::epsilon();
    return diff <= tolerance * std::fabs(a) || diff <= tolerance * std::fabs(b);
}

template <typename T>
constexpr T square(T x) { return x * x; }

// 1 for n <= 0; floating arguments are truncated first.
template <typename T> requires std::is_arithmetic_v<T>
T factorial(T n)
{
    const auto whole = static_cast<long long>(n);
    T result = T(1);
    for (long long i = 2; i <= whole; ++i)
        result *= static_cast<T>(i);
    return result;
}

namespace detail {
template <typename T>
long long toWhole(T n)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(n) ? std::llround(n) : 0;
    else
        return static_cast<long long>(n);
}
} // namespace detail

// True for n >= 2 with a single bit set; 1 is not a power of two. Floats are rounded first.
template <typename T> requires std::is_arithmetic_v<T>
bool isPowerOfTwo(T n)
{
    const long long whole = detail::toWhole(n);
    return whole >= 2 && (whole & (whole - 1)) == 0;
}

// Smallest power of two strictly greater than n (0 -> 1, 512 -> 1024). Floats are rounded first.
// Valid up to 2^30, the 32-bit signed range callers stay in.
template <typename T> requires std::is_arithmetic_v<T>
T nextPowerOfTwo(T n)
{
    const long long whole = detail::toWhole(n);
    std::int64_t power = 1;
    while (power <= whole && power < (std::int64_t(1) << 62))
        power <<= 1;
    return static_cast<T>(power);
}

// Nearest azimuth (degrees) on the grid 0, step, 2*step, ... below 360, with candidates
// reported in (-180, 180]. An exact hit returns at once; on a tie the earlier candidate wins.
// The angular distance is taken modulo 360 so that azimuths outside (-180, 180] still snap
// to the nearest grid point.
// A step of 0 has no grid: the azimuth is returned unchanged.
inline int getNearestAzimuthInSequence(int azimuth, int step)
{
    step = step < 0 ? -step : step;
    if (step == 0)
        return azimuth;
    int best = 360;
    long bestDistance = 360;
    for (int sum = 0; sum < 360; sum += step) {
        const int candidate = sum <= 180 ? sum : sum - 360;
        if (candidate == azimuth)
            return azimuth;
        long diff = (static_cast<long>(azimuth) - candidate) % 360;
        diff = diff < 0 ? -diff : diff;
        const long distance = diff < 360 - diff ? diff : 360 - diff;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// Float form: the step is truncated to whole degrees before it is added up.
template <std::floating_point T>
T getNearestAzimuthInSequence(T azimuth, T step)
{
    const T wholeStep = std::fabs(std::trunc(step));
    if (!(wholeStep > T(0)) || !std::isfinite(wholeStep))
        return azimuth;
    T best = T(360);
    T bestDistance = T(360);
    for (T sum = T(0); sum < T(360); sum += wholeStep) {
        const T candidate = sum <= T(180) ? sum : sum - T(360);
        if (candidate == azimuth)
            return azimuth;
        const T diff = std::fmod(std::fabs(azimuth - candidate), T(360));
        const T distance = diff < T(360) - diff ? diff : T(360) - diff;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

} // namespace talm
