#pragma once

// Radix-4 decimation stages that cut one large complex FFT into four independent quarters, so
// that its work can be spread over several audio callbacks. Twiddle tables are built in the
// constructors; the stage operations never allocate and are audio-thread safe.
//
// Forward stage over N bins, for n in the processed part, x0..x3 at n, n+N/4, n+N/2, n+3N/4 and
// W = e^(-j2pi n/N):  y0 = x0+x1+x2+x3,  y1 = ((x0-x2) - j(x1-x3)) W,  y2 = ((x0+x2)-(x1+x3)) W^2,
// y3 = ((x0-x2) + j(x1-x3)) W^-1. The conjugate twiddle of y3 shifts the bin order of the fourth
// quarter by one; spectra multiplied together all come from the same stage, and the inverse
// stage (which includes a factor 1/4) undoes it.
// Part p covers n = p*L .. p*L + L - 1 with L = N / (parts * 4); a part number beyond the first
// quarter addresses a later block of N bins (the second stage of a two-stage split uses the part
// numbers 4q for quarter q). Twiddles are indexed by n mod N/4.

#include <cstddef>
#include <memory>
#include <vector>

#include "pexa/fft/ComplexBuffer.h"

namespace quolt::pexa::fft {

struct DecimationTwiddleFactorBundle {
    std::vector<float> forwardCos1, forwardSin1, forwardCos2, forwardSin2, forwardSin3;
    std::vector<float> inverseCos1, inverseSin1, inverseCos2, inverseSin2, inverseCos3, inverseSin3;
};

// Fills every table with N/4 values for t = k/N, angles in single precision.
void fillTwiddleFactors(DecimationTwiddleFactorBundle& bundle, std::size_t n);

// N / (parts * 4).
std::size_t calculateDecimationPartSize(std::size_t n, std::size_t parts);

class IDecimator {
public:
    virtual ~IDecimator() = default;
    virtual std::size_t getNumParts() const = 0;
    virtual void forwardRadix4(ComplexBuffer& buffer, std::size_t part) const = 0;
    virtual void inverseRadix4(ComplexBuffer& buffer, std::size_t part) const = 0;
    // Forward stage for a buffer whose imaginary parts are all 0: reads real parts only and
    // writes y0 to the real part only.
    virtual void realForwardRadix4(ComplexBuffer& buffer, std::size_t part) const = 0;
    // Inverse stage computing only the real parts of x0..x3; imaginary parts are left untouched.
    virtual void realInverseRadix4(ComplexBuffer& buffer, std::size_t part) const = 0;
};

void fullForwardRadix4(const IDecimator& decimator, ComplexBuffer& buffer);
void fullInverseRadix4(const IDecimator& decimator, ComplexBuffer& buffer);
void fullRealForwardRadix4(const IDecimator& decimator, ComplexBuffer& buffer);
void fullRealInverseRadix4(const IDecimator& decimator, ComplexBuffer& buffer);

class DecimatorStandard final : public IDecimator {
public:
    DecimatorStandard(std::size_t n, std::size_t parts);

    std::size_t getNumParts() const override { return parts_; }
    void forwardRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void inverseRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void realForwardRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void realInverseRadix4(ComplexBuffer& buffer, std::size_t part) const override;

private:
    std::size_t size_;
    std::size_t parts_;
    std::size_t quarter_;
    std::size_t partSize_;
    DecimationTwiddleFactorBundle twiddles_;
};

// Four bins per step with SSE, eight with AVX when the processor has it and the part length is a
// multiple of 8 (the same arithmetic, so the same results); requires a part length of at least 4.
class DecimatorSSE final : public IDecimator {
public:
    // Throws std::invalid_argument "partSize_ should be at least 4 to process SSE" when L < 4.
    DecimatorSSE(std::size_t n, std::size_t parts);
    ~DecimatorSSE() override;
    DecimatorSSE(const DecimatorSSE&) = delete;
    DecimatorSSE& operator=(const DecimatorSSE&) = delete;

    std::size_t getNumParts() const override { return parts_; }
    void forwardRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void inverseRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void realForwardRadix4(ComplexBuffer& buffer, std::size_t part) const override;
    void realInverseRadix4(ComplexBuffer& buffer, std::size_t part) const override;

private:
    enum Table { kFc1, kFs1, kFc2, kFs2, kFs3, kIc1, kIs1, kIc2, kIs2, kIc3, kIs3, kTableCount };

    std::size_t size_;
    std::size_t parts_;
    std::size_t quarter_;
    std::size_t partSize_;
    float* tables_ = nullptr; // kTableCount aligned tables of N/4 floats
};

class IDecimatorFactory {
public:
    virtual ~IDecimatorFactory() = default;
    virtual std::unique_ptr<IDecimator> createDecimator(std::size_t n, std::size_t parts) const = 0;
};

// The vector decimator when L = N / (parts * 4) > 3 and the processor has SSE, else the standard one.
class DecimatorFactory final : public IDecimatorFactory {
public:
    std::unique_ptr<IDecimator> createDecimator(std::size_t n, std::size_t parts) const override;
};

} // namespace quolt::pexa::fft
