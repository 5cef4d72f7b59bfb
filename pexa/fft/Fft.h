#pragma once

// Real and complex FFTs of power-of-two size over FFTW (single precision).
//
// Conventions, binding for every caller:
// - Packed real spectrum of N samples in N/2 bins: bin 0 holds real = 2*X[0] (DC) and
//   imag = 2*X[N/2] (Nyquist); bins 1 .. N/2-1 hold 2*X[k], X[k] = sum x[n] e^(-j2pi kn/N).
// - Every transform is unnormalised: forward then inverse real FFT returns 2N*x; scale with
//   getFftAttenuation / getConvolutionAttenuation (ComplexMath.h).
// Plans are made in the constructors (serialised process-wide); process() never allocates or
// locks and is safe on the audio thread. Objects are movable, not copyable.

#include <cstddef>
#include <memory>

#include "pexa/fft/ComplexBuffer.h"
#include "talm/AudioBuffer.h"

namespace quolt::pexa::fft {

using Channel = talm::AudioBuffer<float>::Channel;

namespace detail {
struct Plan;
}

class ForwardFft {
public:
    explicit ForwardFft(std::size_t n);
    ~ForwardFft();
    ForwardFft(ForwardFft&&) noexcept;
    ForwardFft& operator=(ForwardFft&&) noexcept;

    std::size_t size() const { return size_; }
    std::size_t log2Size() const { return log2Size_; }

    // Reads N samples, writes N/2 packed bins. Audio-thread safe.
    void process(Channel input, const ComplexBuffer& output) const;
    void process(const float* input, const SplitComplex& output) const;

private:
    std::size_t size_;
    std::size_t log2Size_;
    std::unique_ptr<detail::Plan> plan_;
};

class InverseFft {
public:
    explicit InverseFft(std::size_t n);
    ~InverseFft();
    InverseFft(InverseFft&&) noexcept;
    InverseFft& operator=(InverseFft&&) noexcept;

    std::size_t size() const { return size_; }
    std::size_t log2Size() const { return log2Size_; }

    // Reads N/2 packed bins, writes N samples (unscaled). The input is left intact. Audio-thread safe.
    void process(const ComplexBuffer& input, Channel output) const;
    void process(const SplitComplex& input, float* output) const;

private:
    std::size_t size_;
    std::size_t log2Size_;
    std::unique_ptr<detail::Plan> plan_;
};

// In-place complex FFT of size totalSize / parts on one slice of a split-complex buffer.
class DecimatedFft {
public:
    std::size_t totalSize() const { return totalSize_; }
    std::size_t numParts() const { return parts_; }
    std::size_t sliceSize() const { return sliceSize_; }

    // Copies count real samples into buffer.real[destinationOffset..]; imaginary parts untouched.
    static void pack(Channel channel, const ComplexBuffer& buffer, std::size_t count, std::size_t sourceOffset,
                     std::size_t destinationOffset);
    // Copies count real parts from buffer.real[sourceOffset..] into the channel.
    static void unpack(const ComplexBuffer& buffer, Channel channel, std::size_t count, std::size_t sourceOffset,
                       std::size_t destinationOffset);

protected:
    DecimatedFft(std::size_t totalSize, std::size_t parts, bool inverse);
    ~DecimatedFft();
    DecimatedFft(DecimatedFft&&) noexcept;
    DecimatedFft& operator=(DecimatedFft&&) noexcept;
    void run(const ComplexBuffer& buffer, std::size_t part) const;

private:
    std::size_t totalSize_;
    std::size_t parts_;
    std::size_t sliceSize_;
    std::size_t log2SliceSize_;
    bool inverse_;
    std::unique_ptr<detail::Plan> plan_;
};

// Forward: X[k] = sum x[n] e^(-j2pi kn/S) on bins part*S .. (part+1)*S - 1, unscaled.
class DecimatedForwardFft : public DecimatedFft {
public:
    DecimatedForwardFft(std::size_t totalSize, std::size_t parts) : DecimatedFft(totalSize, parts, false) {}
    void process(const ComplexBuffer& buffer, std::size_t part) const { run(buffer, part); }
    void process(const ComplexBuffer& buffer) const;
};

// Inverse: x[n] = sum X[k] e^(+j2pi kn/S) on one slice, unscaled.
class DecimatedInverseFft : public DecimatedFft {
public:
    DecimatedInverseFft(std::size_t totalSize, std::size_t parts) : DecimatedFft(totalSize, parts, true) {}
    void process(const ComplexBuffer& buffer, std::size_t part) const { run(buffer, part); }
    void process(const ComplexBuffer& buffer) const;
};

} // namespace quolt::pexa::fft
