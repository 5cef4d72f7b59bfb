#pragma once

// Positions around the listener. Angles are degrees; azimuth 0 is straight ahead and positive
// to the right, elevation positive upward. Cartesian and Spherical share the listener frame
// x right, y up, z front; Vector uses x front, y toward positive azimuth, z up.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <string>

#include "talm/Exceptions.h"
#include "talm/Math.h"
#include "talm/Matrix.h"

namespace talm {

template <typename T>
struct Spherical;

template <typename T>
struct Cartesian {
    T x{};
    T y{};
    T z{};

    constexpr Cartesian() = default;
    constexpr Cartesian(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    template <typename U>
    explicit Cartesian(const Spherical<U>& s)
    {
        using F = std::conditional_t<std::is_floating_point_v<T>, T, double>;
        const F az = degreesToRadians(static_cast<F>(s.azimuth));
        const F el = degreesToRadians(static_cast<F>(s.elevation));
        const F d = static_cast<F>(s.distance);
        x = static_cast<T>(d * std::cos(el) * std::sin(az));
        y = static_cast<T>(d * std::sin(el));
        z = static_cast<T>(d * std::cos(el) * std::cos(az));
    }

    template <typename U> requires (!std::same_as<U, T>)
    explicit constexpr Cartesian(const Cartesian<U>& o)
        : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), z(static_cast<T>(o.z))
    {}

    T distanceFromOrigin() const { return std::hypot(std::hypot(x, y), z); }

    T distanceToPoint(const Cartesian& p) const
    {
        return std::sqrt(square(x - p.x) + square(y - p.y) + square(z - p.z));
    }

    friend constexpr bool operator==(const Cartesian& a, const Cartesian& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const Cartesian& a, const Cartesian& b) { return !(a == b); }
};

template <std::floating_point T>
struct Ypr {
    T yaw{};
    T pitch{};
    T roll{};
};

template <typename T>
using Rotation3 = std::array<std::array<T, 3>, 3>;

// Rotation for yaw, then pitch, then roll (degrees), without allocating. Its middle row carries
// a flipped vertical axis that Spherical::rotate undoes; zero angles give diag(1, -1, 1).
template <std::floating_point T>
Rotation3<T> yprToRotation(const Ypr<T>& ypr)
{
    const T y = degreesToRadians(ypr.yaw);
    const T p = degreesToRadians(ypr.pitch);
    const T r = degreesToRadians(ypr.roll);
    const T sY = std::sin(y), cY = std::cos(y);
    const T sP = std::sin(p), cP = std::cos(p);
    const T sR = std::sin(r), cR = std::cos(r);
    return {{{cR * cY + sR * sP * sY, cR * sP * sY - sR * cY, cP * sY},
             {-sR * cP, -cR * cP, sP},
             {sR * sP * cY - cR * sY, cR * sP * cY + sR * sY, cP * cY}}};
}

// The same rotation as a Matrix.
template <std::floating_point T>
Matrix<T> yprToRotationMatrix(const Ypr<T>& ypr)
{
    const Rotation3<T> r = yprToRotation(ypr);
    Matrix<T> m(3, 3);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m[i][j] = r[i][j];
    return m;
}

template <typename T>
struct Spherical {
    T azimuth{};
    T elevation{};
    T distance{};

    constexpr Spherical() = default;
    constexpr Spherical(T azimuth_, T elevation_, T distance_)
        : azimuth(azimuth_), elevation(elevation_), distance(distance_)
    {}

    template <typename U> requires (!std::same_as<U, T>)
    explicit constexpr Spherical(const Spherical<U>& o)
        : azimuth(static_cast<T>(o.azimuth)), elevation(static_cast<T>(o.elevation)), distance(static_cast<T>(o.distance))
    {}

    friend constexpr bool operator==(const Spherical& a, const Spherical& b)
    {
        return a.azimuth == b.azimuth && a.elevation == b.elevation && a.distance == b.distance;
    }
    friend constexpr bool operator!=(const Spherical& a, const Spherical& b) { return !(a == b); }

    // Great-circle distance; both points must lie on the same sphere (exact distance match).
    T sphericalDistanceToPoint(const Spherical& p) const
        requires std::floating_point<T>
    {
        if (distance != p.distance)
            throw WrongUsageException("Spherical distance between points is only valid for points on the same sphere");
        const T dAz = degreesToRadians(azimuth - p.azimuth);
        const T el1 = degreesToRadians(elevation);
        const T el2 = degreesToRadians(p.elevation);
        const T cosine = std::cos(dAz) * std::cos(el1) * std::cos(el2) + std::sin(el1) * std::sin(el2);
        // Rounding can push the cosine just past +-1 for (anti)coincident points.
        return distance * std::acos(std::clamp(cosine, T(-1), T(1)));
    }

    // Rotates by a matrix from yprToRotationMatrix. An identity matrix leaves the point untouched.
    // The elevation adds 0.001 to the horizontal length, so a point straight up reads just below 90.
    void rotate(const Matrix<T>& m)
        requires std::floating_point<T>
    {
        if (m.getNumRows() != 3 || m.getNumColumns() != 3 || m.isIdentity())
            return;
        rotateBy(m);
    }

    // Allocation-free form for the audio thread.
    void rotate(const Rotation3<T>& m)
        requires std::floating_point<T>
    {
        if (m == Rotation3<T>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}})
            return;
        rotateBy(m);
    }

private:
    template <typename M>
    void rotateBy(const M& m)
    {
        const T az = degreesToRadians(azimuth);
        const T el = degreesToRadians(elevation);
        const T X = distance * std::cos(el) * std::sin(az);
        const T Y = distance * std::sin(el);
        const T Z = distance * std::cos(el) * std::cos(az);

        const T x = X * m[0][0] + Y * m[1][0] + Z * m[2][0];
        const T y = X * m[0][1] + Y * m[1][1] + Z * m[2][1];
        const T z = X * m[0][2] + Y * m[1][2] + Z * m[2][2];

        T a;
        if (std::fabs(z) < T(0.001))
            a = x >= T(0) ? pi<T> / T(2) : -pi<T> / T(2);
        else
            a = std::atan2(x, z);
        if (a < T(0))
            a += T(2) * pi<T>;
        T degrees = radiansToDegrees(a);
        degrees = (std::fabs(degrees) - std::fabs(degrees - T(360)) + T(360)) * T(0.5);
        if (degrees > T(180))
            degrees -= T(360);

        azimuth = degrees;
        elevation = std::atan2(y, std::sqrt(x * x + z * z) + T(0.001)) * T(180) / (-pi<T>);
        distance = std::sqrt(x * x + y * y + z * z);
    }
};

// A direction held in both polar and Cartesian form (frame x front, y toward positive
// azimuth, z up); every setter refreshes the other form.
template <std::floating_point T>
class Vector {
public:
    Vector() = default;

    static Vector fromPolarCoordinates(T azimuth, T elevation, T distance)
    {
        Vector v;
        v.azimuth_ = azimuth;
        v.elevation_ = elevation;
        v.distance_ = distance;
        v.updateCartesian();
        return v;
    }

    static Vector fromCartesianCoordinates(T x, T y, T z)
    {
        Vector v;
        v.x_ = x;
        v.y_ = y;
        v.z_ = z;
        v.updatePolar();
        return v;
    }

    void setAzimuth(T v) { azimuth_ = v; updateCartesian(); }
    void setElevation(T v) { elevation_ = v; updateCartesian(); }
    void setDistance(T v) { distance_ = v; updateCartesian(); }
    void setX(T v) { x_ = v; updatePolar(); }
    void setY(T v) { y_ = v; updatePolar(); }
    void setZ(T v) { z_ = v; updatePolar(); }

    T getAzimuth() const { return azimuth_; }
    T getElevation() const { return elevation_; }
    T getDistance() const { return distance_; }
    T getX() const { return x_; }
    T getY() const { return y_; }
    T getZ() const { return z_; }

    T length() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_); }

private:
    static constexpr T radiansPerDegree = T(0.017453292);

    void updateCartesian()
    {
        const T az = degreesToRadians(azimuth_);
        const T el = degreesToRadians(elevation_);
        x_ = distance_ * std::cos(el) * std::cos(az);
        y_ = distance_ * std::cos(el) * std::sin(az);
        z_ = distance_ * std::sin(el);
    }

    void updatePolar()
    {
        azimuth_ = std::atan2(y_, x_) / radiansPerDegree;
        elevation_ = std::atan2(z_, std::sqrt(x_ * x_ + y_ * y_)) / radiansPerDegree;
        distance_ = std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
    }

    T azimuth_{};
    T elevation_{};
    T distance_{};
    T x_{};
    T y_{};
    T z_{};
};

} // namespace talm
