#pragma once

#include "pexa/convolution/Convolution.h"

namespace quolt::pexa::convolution {

// L <= 16*B always gives Uniform. Automatic: L <= 24*B gives Uniform, up to 288*B NonUniform8,
// above NonUniform32. NonUniform32 requested with L <= 64*B gives NonUniform8.
class ModeEvaluator final : public IModeEvaluator {
public:
    Mode evaluateMode(Mode requested, int blockSize, int irLength) const override;
};

} // namespace quolt::pexa::convolution
