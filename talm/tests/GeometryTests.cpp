/*
 * Tests Matrix products, transposition, identity checks, copies and signal mixing. It also tests
 * the spherical and Cartesian coordinate types, the vector type that keeps both forms, rotations
 * built from yaw, pitch and roll, and the SmoothValue and HardValue parameter holders. Expected
 * values are chosen so they can be traced by hand, such as axis-aligned directions and four-sample
 * ramps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "talm/Coordinates.h"
#include "talm/Matrix.h"
#include "talm/SmoothValue.h"

using talm::Cartesian;
using talm::Matrix;
using talm::Spherical;

TEST(Matrix, ProductTransposeAndIdentity)
{
    Matrix<int> a{{1, 2, 3}, {4, 5, 6}};
    Matrix<int> b{{1, 0}, {0, 1}, {1, 1}};
    // With scale 2, [0][0] = (1*1 + 2*0 + 3*1) * 2 = 8 and [1][1] = (4*0 + 5*1 + 6*1) * 2 = 22.
    auto p = a.multiply(b, 2);
    ASSERT_EQ(p.getNumRows(), 2u);
    ASSERT_EQ(p.getNumColumns(), 2u);
    EXPECT_EQ(p[0][0], 8);
    EXPECT_EQ(p[1][1], 22);

    // After transposing, the old a[1][2] = 6 sits at [2][1], and data() must point at the rebuilt
    // rows.
    a.transpose();
    EXPECT_EQ(a.getNumRows(), 3u);
    EXPECT_EQ(a[2][1], 6);
    EXPECT_EQ(a.data()[2], a[2]);

    EXPECT_TRUE(Matrix<float>(0, 0).isIdentity());
    EXPECT_TRUE((Matrix<float>{{1, 0}, {0, 1}}.isIdentity()));
    EXPECT_FALSE((Matrix<float>{{1, 0}, {0, 1.0001f}}.isIdentity()));
    EXPECT_FALSE(Matrix<float>(2, 3).isIdentity());

    // Copy assignment from a temporary, then copy construction: a write to the second matrix must
    // not reach the first.
    Matrix<unsigned long> copy = Matrix<unsigned long>(2, 2, 7);
    Matrix<unsigned long> second(copy);
    second[0][0] = 1;
    EXPECT_EQ(copy[0][0], 7u); // copies own their rows
}

TEST(Matrix, SignalMixingAccumulates)
{
    Matrix<float> mix{{1.0f, 0.5f}};
    const float l[] = {1, 2}, r[] = {4, 4};
    const float* inputs[] = {l, r};
    float out[] = {10, 10};
    float* outputs[] = {out};
    // Gain 2 doubles each coefficient, so out[0] = 10 + 2*1*1 + 2*0.5*4 = 16, added to the 10
    // already there.
    mix.multiply(inputs, 2, outputs, 2.0f);
    EXPECT_EQ(out[0], 10 + 2 * (1 + 2));
    EXPECT_EQ(out[1], 10 + 2 * (2 + 2));
}

TEST(Coordinates, SphericalToCartesianListenerFrame)
{
    struct Case { float az, el; float x, y, z; };
    // Azimuth 0 is expected along +z, 90 along +x, -90 along -x, elevation 90 along +y and azimuth
    // 180 along -z, each scaled by distance 2.
    const Case cases[] = {{0, 0, 0, 0, 1}, {90, 0, 1, 0, 0}, {-90, 0, -1, 0, 0}, {0, 90, 0, 1, 0}, {180, 0, 0, 0, -1}};
    for (const auto& c : cases) {
        Cartesian<float> p(Spherical<float>(c.az, c.el, 2.0f));
        EXPECT_NEAR(p.x, 2 * c.x, 1e-5f);
        EXPECT_NEAR(p.y, 2 * c.y, 1e-5f);
        EXPECT_NEAR(p.z, 2 * c.z, 1e-5f);
    }
    // (1,2,2) has length sqrt(1 + 4 + 4) = 3 and lies 1 away from (1,2,3).
    Cartesian<double> a(1, 2, 2), b(1, 2, 3);
    EXPECT_DOUBLE_EQ(a.distanceFromOrigin(), 3.0);
    EXPECT_DOUBLE_EQ(a.distanceToPoint(b), 1.0);
    EXPECT_EQ(Cartesian<float>(a), Cartesian<float>(1, 2, 2));
}

TEST(Coordinates, GreatCircleDistanceNeedsOneSphere)
{
    const Spherical<double> front(0, 0, 2), right(90, 0, 2);
    // Front and right at distance 2 are a quarter turn apart, so the arc is 2 * pi/2 = pi; points
    // on spheres of radius 2 and 1 throw WrongUsageException.
    EXPECT_NEAR(front.sphericalDistanceToPoint(right), M_PI, 1e-12);
    EXPECT_EQ(front.sphericalDistanceToPoint(front), 0.0);
    EXPECT_THROW((void)front.sphericalDistanceToPoint(Spherical<double>(0, 0, 1)), talm::WrongUsageException);
}

TEST(Coordinates, VectorKeepsBothRepresentations)
{
    // Azimuth 90 at distance 2 is expected to give (0, 2, 0); setting z to 2 then gives elevation
    // 45 degrees and length sqrt(8).
    auto v = talm::Vector<double>::fromPolarCoordinates(90, 0, 2);
    EXPECT_NEAR(v.getX(), 0, 1e-9);
    EXPECT_NEAR(v.getY(), 2, 1e-9);
    EXPECT_NEAR(v.getZ(), 0, 1e-9);
    v.setZ(2);
    EXPECT_NEAR(v.getElevation(), 45, 1e-5);
    EXPECT_NEAR(v.getAzimuth(), 90, 1e-5);
    EXPECT_NEAR(v.length(), std::sqrt(8.0), 1e-9);
    auto w = talm::Vector<float>::fromCartesianCoordinates(1, 0, 0);
    // Changing only the azimuth of (1,0,0) to -90 is expected to move it to y = -1.
    w.setAzimuth(-90);
    EXPECT_NEAR(w.getY(), -1, 1e-6);
}

TEST(Coordinates, RotationMatrixAndSphericalRotate)
{
    auto zero = talm::yprToRotationMatrix(talm::Ypr<float>{0, 0, 0});
    EXPECT_EQ(zero[0][0], 1.0f);
    // The zero rotation is expected to hold -1 at [1][1] rather than being a plain identity.
    EXPECT_EQ(zero[1][1], -1.0f);
    EXPECT_EQ(zero[2][2], 1.0f);

    Spherical<float> p(0, 0, 1);
    // A yaw of 90 moves a point at azimuth 0 to azimuth -90 and keeps its elevation and distance.
    p.rotate(talm::yprToRotationMatrix(talm::Ypr<float>{90, 0, 0}));
    EXPECT_NEAR(p.azimuth, -90.0f, 1e-4f);
    EXPECT_NEAR(p.elevation, 0.0f, 1e-4f);
    EXPECT_NEAR(p.distance, 1.0f, 1e-6f);

    Spherical<float> untouched(12.5f, 3.0f, 7.0f);
    untouched.rotate(Matrix<float>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(untouched, Spherical<float>(12.5f, 3.0f, 7.0f));
}

TEST(SmoothValue, LinearRampLandsExactlyOnTarget)
{
    // 1000 Hz * 4 ms = 4 samples, so a step to 1 climbs by 0.25 per sample and then holds.
    talm::SmoothValue<float> v(0.0f, 1000.0, 4); // 4 samples
    EXPECT_EQ(v.getRampLength(), 4u);
    v = 1.0f;
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (float e : expected)
        EXPECT_EQ(float(++v), e);

    v = 1.0f; // same value: no ramp
    EXPECT_FALSE(v.isSmoothing());
    // += moves the target from 1 to 0 over 4 samples, so the first step gives 0.75.
    v += -1.0f;
    EXPECT_EQ(v++, 1.0f); // postfix returns the value before the step
    EXPECT_EQ(float(v), 0.75f);
    v.resetTo(3.0f);
    ++v;
    EXPECT_EQ(float(v), 3.0f);

    // Zero milliseconds means no ramp, so the assignment lands at once.
    talm::SmoothValue<double> jump(0.0, 48000.0, 0);
    jump = 0.3;
    EXPECT_EQ(double(jump), 0.3);

    // 44100 * 7 / 1000 = 308.7 truncates to 308 steps; each value is the target minus the
    // remaining steps times the step, so the last step yields 0.7 exactly even though the step is
    // inexact.
    talm::SmoothValue<float> odd(0.1f, 44100.0, 7); // 308 samples, non-dyadic step
    odd = 0.7f;
    for (int i = 0; i < 308; ++i)
        ++odd;
    EXPECT_EQ(float(odd), 0.7f);
}

TEST(HardValue, FollowsAssignmentsAtOnce)
{
    talm::HardValue<float> v(1.0f);
    v = 2.0f;
    v += 0.5f;
    ++v;
    // ++ does nothing on HardValue, so the value stays 2 + 0.5.
    EXPECT_EQ(float(v), 2.5f);
}

TEST(Coordinates, ArrayAndMatrixRotationsAgree)
{
    // Each yaw, pitch and roll is applied once through the matrix form and once through the array
    // form; the results must match exactly and keep unit distance.
    const talm::Ypr<double> cases[] = {{30, 0, 0}, {-45, 20, 10}, {170, -80, 45}, {0, 0, 0}};
    for (const auto& ypr : cases) {
        Spherical<double> viaMatrix(-30, 15, 1), viaArray(-30, 15, 1);
        viaMatrix.rotate(talm::yprToRotationMatrix(ypr));
        viaArray.rotate(talm::yprToRotation(ypr));
        EXPECT_EQ(viaMatrix, viaArray) << ypr.yaw << " " << ypr.pitch << " " << ypr.roll;
        EXPECT_NEAR(viaArray.distance, 1.0, 1e-12);
    }
    Spherical<float> unchanged(10, 10, 2);
    // A 2 x 2 matrix is not a 3 x 3 rotation, so rotate leaves the point unchanged.
    unchanged.rotate(Matrix<float>(2, 2, 0.5f)); // not a 3 x 3 rotation: left alone
    EXPECT_EQ(unchanged, Spherical<float>(10, 10, 2));
}
