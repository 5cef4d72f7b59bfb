#include "engine/render/PreparedIrImpl.h"

#include "pexa/convolution/LeveledMatrix.h"

#include <algorithm>
#include <new>

extern "C" {

px_prepared_ir* px_prepared_ir_create(int blockSize, int capacity, int mode, const float* ir, size_t length)
{
    try {
        using namespace quolt::pexa::convolution;
        const Mode requested = modeFromConvolutionMode(mode);
        const int split = LeveledMatrix::split(blockSize, capacity, requested);
        float* samples = const_cast<float*>(ir);
        if (split == 0)
            return new px_prepared_ir{
                std::make_shared<const PreparedIr>(blockSize, capacity, requested, Channel(samples, length)), nullptr};
        const size_t s = static_cast<size_t>(split);
        const size_t head = std::min(length, s);
        return new px_prepared_ir{
            std::make_shared<const PreparedIr>(blockSize, split, Mode::Uniform, Channel(samples, head)),
            std::make_shared<const PreparedIr>(LeveledMatrix::kRatio * blockSize, capacity - split, requested,
                                               Channel(samples + head, length - head))};
    } catch (...) {
        return nullptr;
    }
}

void px_prepared_ir_destroy(px_prepared_ir* ir)
{
    delete ir;
}

}  // extern "C"
