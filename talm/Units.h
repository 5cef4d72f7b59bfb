/*
 * Wraps sample counts with an optional sample rate so they can be turned into milliseconds, and
 * wraps levels as decibel and linear-amplitude types that convert into each other. Samples
 * arithmetic is unsigned and does not go below zero: subtraction clamps at 0, negative integer
 * factors and divisors give 0, and floating operands are computed in long double and truncated
 * through saturatingCount. The rate stays with the left operand. Only toMs needs it, and it throws
 * NoSamplerate when the rate is 0. Db and Amplitude each hold one value and convert through pow
 * and log10.
 */
#pragma once

// Sample counts that know their sample rate, and level units.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>

namespace talm::units {

// Thrown by toMs when a count carries no sample rate.
class NoSamplerate : public std::exception {
public:
    const char* what() const noexcept override { return "Samplerate not set. Cannot calculate time in Ms."; }
};

namespace detail {

// Truncates toward zero and saturates into the unsigned count range (NaN and negatives give 0).
template <std::floating_point F>
constexpr std::uint64_t saturatingCount(F value)
{
    // Written as !(value > 0) so NaN, which fails every comparison, lands in the zero branch
    // together with negatives and zero.
    if (!(value > F(0)))
        return 0;
    // Anything at or above the largest uint64 clamps to it, because converting an out-of-range
    // floating value to an integer is undefined; 1e30 gives the maximum.
    if (value >= static_cast<F>(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

} // namespace detail

// A sample count tagged with its sample rate (0 = not set). Arithmetic keeps the left
// operand's rate; subtraction saturates at 0 and floating results truncate toward zero.
class Samples {
public:
    constexpr Samples() = default;

    // Negative counts clamp to 0, so Samples(-5) has count 0; the rate defaults to 0, meaning not
    // set.
    template <std::integral I>
    constexpr Samples(I count, std::int32_t sampleRate = 0)
        : count_(count < 0 ? 0 : static_cast<std::uint64_t>(count)), sampleRate_(sampleRate)
    {}

    // Duration in milliseconds; count = trunc(float(rate) * ms / 1000) in single precision.
    template <std::floating_point F>
    Samples(F milliseconds, std::int32_t sampleRate)
        : count_(detail::saturatingCount(static_cast<float>(sampleRate) * static_cast<float>(milliseconds) / 1000.0f)),
          sampleRate_(sampleRate)
    {}

    constexpr std::uint64_t count() const { return count_; }
    constexpr std::int32_t sampleRate() const { return sampleRate_; }

    // The implicit conversion lets a Samples stand in for a plain count, dropping the rate.
    constexpr operator std::uint64_t() const { return count_; }

    // Duration in milliseconds; throws NoSamplerate when the rate is not set.
    float toMs() const
    {
        if (sampleRate_ == 0)
            throw NoSamplerate();
        // Divides before scaling: 48 samples at 48000 give 0.001 * 1000 = 1 ms.
        return static_cast<float>(count_) / static_cast<float>(sampleRate_) * 1000.0f;
    }
    // Being explicit keeps this throwing conversion from happening silently next to the implicit
    // count conversion.
    explicit operator float() const { return toMs(); }

    // Count-with-count operators ignore the other operand's rate, so 5 at 48000 minus 7 at 44100
    // is 0 at 48000.
    constexpr Samples& operator+=(const Samples& other) { return addSigned(other.count_, false); }
    constexpr Samples& operator-=(const Samples& other) { return addSigned(other.count_, true); }
    constexpr Samples& operator*=(const Samples& other) { count_ *= other.count_; return *this; }
    // Dividing by a zero count yields 0.
    constexpr Samples& operator/=(const Samples& other) { count_ = other.count_ == 0 ? 0 : count_ / other.count_; return *this; }

    template <typename N> requires std::is_arithmetic_v<N>
    constexpr Samples& operator+=(N value)
    {
        // Floating values are added in long double and truncated, so 5 + 2.5 is 7. A negative
        // integer becomes a subtraction of its magnitude, so 5 + -2 is 3 and 5 + -9 clamps at 0.
        if constexpr (std::is_floating_point_v<N>)
            count_ = detail::saturatingCount(static_cast<long double>(count_) + static_cast<long double>(value));
        else if (value < 0)
            addSigned(magnitude(value), true);
        else
            addSigned(static_cast<std::uint64_t>(value), false);
        return *this;
    }
    template <typename N> requires std::is_arithmetic_v<N>
    constexpr Samples& operator-=(N value)
    {
        // Mirrors +=: subtracting a negative integer adds its magnitude, and subtracting an
        // unsigned 20 from 10 clamps to 0.
        if constexpr (std::is_floating_point_v<N>)
            count_ = detail::saturatingCount(static_cast<long double>(count_) - static_cast<long double>(value));
        else if (value < 0)
            addSigned(magnitude(value), false);
        else
            addSigned(static_cast<std::uint64_t>(value), true);
        return *this;
    }
    template <typename N> requires std::is_arithmetic_v<N>
    constexpr Samples& operator*=(N value)
    {
        // Any negative integer factor gives 0. A floating factor truncates, so 5 * 2.9 = 14.5
        // becomes 14, and 5 * -1.0 falls to 0 in saturatingCount.
        if constexpr (std::is_floating_point_v<N>)
            count_ = detail::saturatingCount(static_cast<long double>(count_) * static_cast<long double>(value));
        else
            count_ = value < 0 ? 0 : count_ * static_cast<std::uint64_t>(value);
        return *this;
    }
    // Division by zero yields a count of 0 rather than trapping.
    template <typename N> requires std::is_arithmetic_v<N>
    constexpr Samples& operator/=(N value)
    {
        // Negative integer divisors also give 0; 5 / 2.0f is 2.5, truncated to 2.
        if constexpr (std::is_floating_point_v<N>)
            count_ = value == N(0) ? 0 : detail::saturatingCount(static_cast<long double>(count_) / static_cast<long double>(value));
        else
            count_ = value <= 0 ? 0 : count_ / static_cast<std::uint64_t>(value);
        return *this;
    }

    // The free operators take the left operand by value and reuse the compound forms, so every
    // result carries the left operand's rate.
    friend constexpr Samples operator+(Samples a, const Samples& b) { return a += b; }
    friend constexpr Samples operator-(Samples a, const Samples& b) { return a -= b; }
    friend constexpr Samples operator*(Samples a, const Samples& b) { return a *= b; }
    friend constexpr Samples operator/(Samples a, const Samples& b) { return a /= b; }
    template <typename N> requires std::is_arithmetic_v<N>
    friend constexpr Samples operator+(Samples a, N b) { return a += b; }
    template <typename N> requires std::is_arithmetic_v<N>
    friend constexpr Samples operator-(Samples a, N b) { return a -= b; }
    template <typename N> requires std::is_arithmetic_v<N>
    friend constexpr Samples operator*(Samples a, N b) { return a *= b; }
    template <typename N> requires std::is_arithmetic_v<N>
    friend constexpr Samples operator/(Samples a, N b) { return a /= b; }

    // Two Samples are equal only when count and rate both match, so 10 at 48000 differs from 10 at
    // 44100.
    friend constexpr bool operator==(const Samples& a, const Samples& b)
    {
        return a.count_ == b.count_ && a.sampleRate_ == b.sampleRate_;
    }
    friend constexpr bool operator!=(const Samples& a, const Samples& b) { return !(a == b); }

    // Comparisons against a plain number look at the count only.
    template <std::integral I>
    friend constexpr bool operator==(const Samples& a, I b) { return b >= 0 && a.count_ == static_cast<std::uint64_t>(b); }
    template <std::integral I>
    friend constexpr bool operator!=(const Samples& a, I b) { return !(a == b); }
    // The b > 0 test comes before the unsigned cast, which would turn a negative b into a huge
    // value; no count is below zero or below a negative number.
    template <std::integral I>
    friend constexpr bool operator<(const Samples& a, I b) { return b > 0 && a.count_ < static_cast<std::uint64_t>(b); }
    template <std::integral I>
    friend constexpr bool operator<=(const Samples& a, I b) { return b >= 0 && a.count_ <= static_cast<std::uint64_t>(b); }
    // The greater-than forms negate <= and <, so s > -1 is true for any count.
    template <std::integral I>
    friend constexpr bool operator>(const Samples& a, I b) { return !(a <= b); }
    template <std::integral I>
    friend constexpr bool operator>=(const Samples& a, I b) { return !(a < b); }

private:
    template <std::integral I>
    static constexpr std::uint64_t magnitude(I value)
    {
        // Adds 1 before negating so the most negative value cannot overflow: for -5, -(-5 + 1) =
        // 4, plus 1 is 5; for the int64 minimum, the first step gives the int64 maximum and the
        // result is 2^63.
        return static_cast<std::uint64_t>(-(static_cast<std::int64_t>(value) + 1)) + 1;
    }

    constexpr Samples& addSigned(std::uint64_t amount, bool subtract)
    {
        // Clamps at 0 instead of wrapping: 5 - 7 gives 0.
        if (subtract)
            count_ = amount > count_ ? 0 : count_ - amount;
        else
            count_ += amount;
        return *this;
    }

    std::uint64_t count_ = 0;
    // count_ is never negative; sampleRate_ 0 means not set.
    std::int32_t sampleRate_ = 0;
};

namespace level {

// Declared ahead so Db can name Amplitude in its converting constructor before Amplitude is
// defined.
template <std::floating_point T>
class Amplitude;

// A level in decibels.
template <std::floating_point T>
class Db {
public:
    constexpr Db() = default;
    constexpr explicit Db(T value) : value_(value) {}
    // Implicit, so an Amplitude can be passed wherever a Db is expected; it is defined after
    // Amplitude.
    Db(const Amplitude<T>& amplitude);

    constexpr T value() const { return value_; }
    constexpr operator T() const { return value_; }

    constexpr Db& operator+=(const Db& o) { value_ += o.value_; return *this; }
    constexpr Db& operator-=(const Db& o) { value_ -= o.value_; return *this; }
    friend constexpr Db operator+(Db a, const Db& b) { return a += b; }
    friend constexpr Db operator-(Db a, const Db& b) { return a -= b; }
    friend constexpr bool operator==(const Db& a, const Db& b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(const Db& a, const Db& b) { return a.value_ != b.value_; }

private:
    T value_ = 0;
};

// A linear amplitude factor.
template <std::floating_point T>
class Amplitude {
public:
    constexpr Amplitude() = default;
    constexpr explicit Amplitude(T value) : value_(value) {}
    // Converts by 10^(dB/20): -6 dB gives about 0.501 and 20 dB gives 10.
    Amplitude(const Db<T>& db) : value_(std::pow(T(10), db.value() / T(20))) {}

    constexpr T value() const { return value_; }
    constexpr operator T() const { return value_; }

    constexpr Amplitude& operator+=(const Amplitude& o) { value_ += o.value_; return *this; }
    constexpr Amplitude& operator-=(const Amplitude& o) { value_ -= o.value_; return *this; }
    friend constexpr Amplitude operator+(Amplitude a, const Amplitude& b) { return a += b; }
    friend constexpr Amplitude operator-(Amplitude a, const Amplitude& b) { return a -= b; }
    friend constexpr bool operator==(const Amplitude& a, const Amplitude& b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(const Amplitude& a, const Amplitude& b) { return a.value_ != b.value_; }

private:
    T value_ = 0;
};

// A negative amplitude maps to -150 dB; zero maps to minus infinity.
template <std::floating_point T>
Db<T>::Db(const Amplitude<T>& amplitude)
    : value_(amplitude.value() >= T(0) ? T(20) * std::log10(amplitude.value()) : T(-150))
{}

} // namespace level
} // namespace talm::units
