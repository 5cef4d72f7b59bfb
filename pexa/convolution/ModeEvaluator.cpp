/*
 * Chooses the convolution mode for a block size B and IR length L. An IR of at most 16*B samples
 * always gets Uniform. Uniform and NonUniform8 requests are kept as they are, and a NonUniform32
 * request is kept only when L exceeds 64*B. Automatic picks a mode from how many 8*B and 32*B
 * partitions the rest of the IR needs.
 */
#include "pexa/convolution/ModeEvaluator.h"

#include <cmath>

namespace quolt::pexa::convolution {

Mode ModeEvaluator::evaluateMode(Mode requested, int blockSize, int irLength) const
{
    // Widening to long long keeps 64 * b from overflowing int for large block sizes.
    const long long b = blockSize;
    const long long l = irLength;
    if (l <= 16 * b)
        return Mode::Uniform;
    switch (requested) {
    case Mode::Uniform:
    case Mode::NonUniform8:
        return requested;
    case Mode::NonUniform32:
        return l > 64 * b ? Mode::NonUniform32 : Mode::NonUniform8;
    case Mode::Automatic:
        break;
    }
    // Example with B = 64 and L = 2000: e8 = ceil(976 / 512) = 2 and e32 = ceil(-2096 / 2048) =
    // -1, so the result is NonUniform8.
    const float e8 = std::ceil(static_cast<float>(l - 16 * b) / static_cast<float>(8 * b));
    const float e32 = std::ceil(static_cast<float>(l - 64 * b) / static_cast<float>(32 * b));
    Mode result;
    if (e8 >= 2.0f)
        result = e32 >= 8.0f ? Mode::NonUniform32 : Mode::NonUniform8;
    else
        result = e32 > 7.0f ? Mode::NonUniform32 : Mode::Uniform;
    if (result == Mode::NonUniform32 && l <= 64 * b)
        result = Mode::NonUniform8;
    return result;
}

} // namespace quolt::pexa::convolution
