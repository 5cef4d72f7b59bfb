#pragma once

// Split-complex spectra: real and imaginary parts in separate float arrays.
// Construction allocates; every other operation is allocation-free and audio-thread safe.

#include <cstddef>
#include <vector>

namespace quolt::pexa::fft {

// A split-complex pair: realp[i] + j * imagp[i].
struct SplitComplex {
    float* realp = nullptr;
    float* imagp = nullptr;
};

class ComplexBuffer {
public:
    ComplexBuffer() = default;
    // Owning: one zeroed, aligned block of 2n floats (real = block, imag = block + n).
    explicit ComplexBuffer(std::size_t n);
    // Non-owning view of the caller's pair, which must outlive the buffer.
    ComplexBuffer(SplitComplex data, std::size_t n);
    ~ComplexBuffer();

    ComplexBuffer(const ComplexBuffer&) = delete;
    ComplexBuffer& operator=(const ComplexBuffer&) = delete;
    ComplexBuffer(ComplexBuffer&& other) noexcept;
    ComplexBuffer& operator=(ComplexBuffer&& other) noexcept;
    void swap(ComplexBuffer& other) noexcept;

    std::size_t size() const { return size_; }
    const SplitComplex& data() const { return data_; }
    float* real() const { return data_.realp; }
    float* imag() const { return data_.imagp; }

    void clear();
    // Bins offset .. offset + count - 1, both parts.
    void clear(std::size_t count, std::size_t offset);

    float getRealAt(std::size_t i) const { return data_.realp[i]; }
    float getImagAt(std::size_t i) const { return data_.imagp[i]; }
    void setRealAt(std::size_t i, float v) { data_.realp[i] = v; }
    void setImagAt(std::size_t i, float v) { data_.imagp[i] = v; }

    // Copies count bins from source[sourceOffset..] to this[destinationOffset..].
    void copy(const ComplexBuffer& source, std::size_t count, std::size_t sourceOffset = 0,
              std::size_t destinationOffset = 0);

private:
    std::size_t size_ = 0;
    SplitComplex data_{};
    bool owns_ = false;
};

// count spectra of size bins in one zeroed, aligned block of 2 * count * size floats:
// spectrum i has real = block + i * size and imag = block + (count + i) * size.
class ComplexBufferArray {
public:
    ComplexBufferArray() = default;
    ComplexBufferArray(std::size_t count, std::size_t size);
    ~ComplexBufferArray();

    ComplexBufferArray(const ComplexBufferArray&) = delete;
    ComplexBufferArray& operator=(const ComplexBufferArray&) = delete;
    ComplexBufferArray(ComplexBufferArray&& other) noexcept;
    ComplexBufferArray& operator=(ComplexBufferArray&& other) noexcept;
    void swap(ComplexBufferArray& other) noexcept;

    ComplexBuffer& operator[](std::size_t i) { return spectra_[i]; }
    const ComplexBuffer& operator[](std::size_t i) const { return spectra_[i]; }
    // Number of spectra.
    std::size_t size() const { return spectra_.size(); }
    // Bins per spectrum.
    std::size_t binCount() const { return binCount_; }

    auto begin() { return spectra_.begin(); }
    auto end() { return spectra_.end(); }
    auto begin() const { return spectra_.begin(); }
    auto end() const { return spectra_.end(); }

private:
    float* block_ = nullptr;
    std::size_t binCount_ = 0;
    std::vector<ComplexBuffer> spectra_;
};

} // namespace quolt::pexa::fft
