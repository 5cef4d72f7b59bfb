#include "engine/render/PreparedIrImpl.h"

#include <new>

extern "C" {

px_prepared_ir* px_prepared_ir_create(int blockSize, int capacity, int mode, const float* ir, size_t length)
{
    try {
        using namespace quolt::pexa::convolution;
        auto prepared = std::make_shared<const PreparedIr>(blockSize, capacity, modeFromConvolutionMode(mode),
                                                           Channel(const_cast<float*>(ir), length));
        return new px_prepared_ir{std::move(prepared)};
    } catch (...) {
        return nullptr;
    }
}

void px_prepared_ir_destroy(px_prepared_ir* ir)
{
    delete ir;
}

}  // extern "C"
