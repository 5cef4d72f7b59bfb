#pragma once

// Parameter holders advanced once per sample on the audio thread; allocation-free.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "talm/Units.h"

namespace talm {

// Glides linearly to a new target over a fixed number of samples and lands on it bit for bit.
template <typename T>
    requires std::is_same_v<T, float> || std::is_same_v<T, double>
class SmoothValue {
public:
    // Ramp length = trunc(ms / 1000 * sampleRate); a negative or non-finite result means no ramp.
    SmoothValue(T initial, double sampleRate, long milliseconds)
        : current_(initial), target_(initial)
    {
        const double length = static_cast<double>(milliseconds) / 1000.0 * sampleRate;
        rampLength_ = (std::isfinite(length) && length > 0.0) ? static_cast<std::uint64_t>(length) : 0;
    }

    // Ramp length given directly in samples.
    SmoothValue(T initial, units::Samples rampLength)
        : current_(initial), target_(initial), rampLength_(rampLength.count())
    {}

    operator T() const { return current_; }
    T getTarget() const { return target_; }
    std::uint64_t getRampLength() const { return rampLength_; }
    bool isSmoothing() const { return remaining_ > 0; }

    SmoothValue& operator=(T target)
    {
        target_ = target;
        if (rampLength_ == 0) {
            current_ = target;
            step_ = T(0);
            remaining_ = 0;
        } else if (target != current_) {
            remaining_ = rampLength_;
            step_ = (target - current_) / static_cast<T>(rampLength_);
        } else {
            step_ = T(0);
            remaining_ = 0;
        }
        return *this;
    }

    SmoothValue& operator+=(T delta) { return *this = target_ + delta; }

    // Advances one sample.
    SmoothValue& operator++()
    {
        if (remaining_ > 0) {
            --remaining_;
            current_ = target_ - static_cast<T>(remaining_) * step_;
        }
        return *this;
    }
    T operator++(int)
    {
        const T before = current_;
        ++*this;
        return before;
    }

    void resetTo(T value)
    {
        current_ = target_ = value;
        step_ = T(0);
        remaining_ = 0;
    }

private:
    T current_;
    T target_;
    std::uint64_t rampLength_ = 0;
    T step_ = T(0);
    std::uint64_t remaining_ = 0;
};

// The SmoothValue interface without smoothing.
template <typename T>
class HardValue {
public:
    explicit HardValue(T initial) : value_(initial) {}

    operator T() const { return value_; }
    HardValue& operator=(T value) { value_ = value; return *this; }
    HardValue& operator+=(T delta) { value_ += delta; return *this; }
    HardValue& operator++() { return *this; }
    T operator++(int) { return value_; }

private:
    T value_;
};

} // namespace talm
