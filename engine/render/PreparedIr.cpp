/*
 * Builds and frees px_prepared_ir records: LeveledMatrix prepares the IR for the given block size,
 * capacity and mode, and the record keeps the first level and the rest.
 */
#include "engine/render/PreparedIrImpl.h"

#include "pexa/convolution/LeveledMatrix.h"

#include <new>

extern "C" {

px_prepared_ir* px_prepared_ir_create(int blockSize, int capacity, int mode, const float* ir, size_t length)
{
    // Any failure in preparation or allocation yields null, as the create contract requires.
    try {
        using namespace quolt::pexa::convolution;
        auto levels = LeveledMatrix::prepare(blockSize, capacity, modeFromConvolutionMode(mode),
                                             Channel(const_cast<float*>(ir), length));
        return new px_prepared_ir{std::move(levels.first), std::move(levels.rest)};
    } catch (...) {
        return nullptr;
    }
}

void px_prepared_ir_destroy(px_prepared_ir* ir)
{
    delete ir;
}

}  // extern "C"
