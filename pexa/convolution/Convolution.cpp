/*
 * Maps the C interface's mode numbers and computes the small integers the convolvers share:
 * partition counts, ring indexes, phase counts and head offsets.
 */
#include "pexa/convolution/Convolution.h"

namespace quolt::pexa::convolution {

Mode modeFromConvolutionMode(int convolutionMode)
{
    switch (convolutionMode) {
    case 0: return Mode::Uniform;
    case 1: return Mode::NonUniform8;
    case 2: return Mode::NonUniform32;
    default: return Mode::Automatic;
    }
}

int calculateNumPartitions(int partSize, int firSize)
{
    if (firSize <= 0)
        return 0;
    // Rounds up; partSize must be positive. Example: 1000 taps in parts of 256 give 1255 / 256 =
    // 4.
    return (firSize + partSize - 1) / partSize;
}

int ringMod(int a, int b)
{
    // C++ truncates toward zero, so -1 % 8 is -1, and adding b gives 7.
    const int r = a % b;
    return r < 0 ? r + b : r;
}

int getNumNonUniformPhases(int n, bool squared)
{
    // Example: n = 4 gives 32 when squared, 8 otherwise.
    return 2 * n * (squared ? n : 1);
}

namespace offset {
int calculateNumCallbacksDelay(int n)
{
    return 2 * n;
}
int calculateNonUniform8FirOffset(int blockSize)
{
    // Equals the head length of the NonUniform8 mode, 4096 samples for B = 256.
    return 16 * blockSize;
}
int calculateNonUniform32FirOffset(int blockSize)
{
    return 64 * blockSize;
}
} // namespace offset

} // namespace quolt::pexa::convolution
