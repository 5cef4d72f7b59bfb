/*
 * Implements the C interface by wrapping a Manager or a CrossfadedManager in an opaque handle
 * struct. Each create builds its manager inside a try block, so any exception becomes a null
 * handle. Each destroy deletes the handle, and deleting null does nothing. Each process checks the
 * handle and the buffers before every call, and writes silence for a missing input or for a count
 * other than the block size. Each set_ir turns a null IR into an empty view.
 */
#include "pexa/convolution/px_convolution.h"

#include <cstring>
#include <memory>

#include "pexa/convolution/ConvolutionFactory.h"
#include "pexa/convolution/CrossfadedManager.h"
#include "pexa/convolution/Manager.h"
#include "pexa/ScopedFlushDenormals.h"

using quolt::pexa::convolution::Channel;
using quolt::pexa::convolution::ConvolutionFactory;
using quolt::pexa::convolution::CrossfadedManager;
using quolt::pexa::convolution::Manager;
using quolt::pexa::convolution::modeFromConvolutionMode;
using quolt::pexa::ScopedFlushDenormals;

struct px_convolution {
    std::unique_ptr<Manager> manager;
};

struct px_crossfade_convolution {
    std::unique_ptr<CrossfadedManager> manager;
};

namespace {

Channel inputView(const float* input, size_t count)
{
    // Channel holds a non-const pointer, so the caller's const is cast away; the views built here
    // are passed only in the input position.
    return Channel(const_cast<float*>(input), count);
}

} // namespace

px_convolution_handle px_convolution_create(int block_size, int ir_capacity, ConvolutionMode mode)
{
    try {
        // The plain manager gets a new ConvolutionFactory of its own; the cross-faded manager
        // below is built from its arguments alone.
        auto manager = std::make_unique<Manager>(block_size, ir_capacity, modeFromConvolutionMode(mode),
                                                 std::make_shared<ConvolutionFactory>());
        return new px_convolution{std::move(manager)};
    } catch (...) {
        return nullptr;
    }
}

void px_convolution_destroy(px_convolution_handle handle)
{
    // Deleting a null pointer does nothing, which is how a null handle is ignored.
    delete handle;
}

void px_convolution_process(px_convolution_handle handle, const float* input, float* output, size_t count)
{
    // Without an output there is nowhere to write silence, so the call returns at once.
    if (handle == nullptr || output == nullptr)
        return;
    // For example, a block size of 32 and a count of 33 writes 33 zeros to output and never
    // reaches the manager.
    if (input == nullptr || count != static_cast<size_t>(handle->manager->getBlockSize())) {
        std::memset(output, 0, count * sizeof(float));
        return;
    }
    ScopedFlushDenormals flush;
    handle->manager->process(inputView(input, count), Channel(output, count));
}

void px_convolution_set_ir(px_convolution_handle handle, const float* ir, size_t length)
{
    if (handle == nullptr)
        return;
    ScopedFlushDenormals flush;
    // A null IR becomes a zero-length view whatever length says, so no sample is read through it.
    handle->manager->setIr(inputView(ir, ir == nullptr ? 0 : length));
}

px_crossfade_convolution_handle px_crossfade_convolution_create(int block_size, int ir_capacity,
                                                                ConvolutionMode mode, int crossfade_length)
{
    try {
        auto manager = std::make_unique<CrossfadedManager>(block_size, ir_capacity, modeFromConvolutionMode(mode),
                                                           crossfade_length);
        return new px_crossfade_convolution{std::move(manager)};
    } catch (...) {
        return nullptr;
    }
}

void px_crossfade_convolution_destroy(px_crossfade_convolution_handle handle)
{
    delete handle;
}

void px_crossfade_convolution_process(px_crossfade_convolution_handle handle, const float* input, float* output,
                                      size_t count)
{
    if (handle == nullptr || output == nullptr)
        return;
    if (input == nullptr || count != static_cast<size_t>(handle->manager->getBlockSize())) {
        std::memset(output, 0, count * sizeof(float));
        return;
    }
    ScopedFlushDenormals flush;
    handle->manager->process(inputView(input, count), Channel(output, count));
}

void px_crossfade_convolution_set_ir(px_crossfade_convolution_handle handle, const float* ir, size_t length)
{
    if (handle == nullptr)
        return;
    handle->manager->setIr(inputView(ir, ir == nullptr ? 0 : length));
}
