/*
 * Exposes the C++ RampGenerator through the C ramp interface. create builds the handle through
 * createHandle, and the setter and process forward to the wrapped impl, doing nothing when the
 * handle, or for process the output pointer, is null.
 */
#include "pexa/px_ramp_generator.h"

#include "pexa/PxHandle.h"
#include "pexa/dynamics/RampGenerator.h"

struct px_ramp_generator : quolt::pexa::detail::PxHandle<quolt::pexa::RampGenerator> {
    using PxHandle::PxHandle;
};

extern "C" {

px_ramp_generator* px_ramp_generator_create(int64_t duration_ms, int sample_rate, float initial_value)
{
    return quolt::pexa::detail::createHandle<px_ramp_generator>(duration_ms, sample_rate, initial_value);
}

// Deleting a null pointer does nothing in C++, so destroy needs no null check of its own.
void px_ramp_generator_destroy(px_ramp_generator* generator) { delete generator; }

void px_ramp_generator_set_destination_value(px_ramp_generator* generator, float target)
{
    if (generator)
        generator->impl.setDestinationValue(target);
}

void px_ramp_generator_process(px_ramp_generator* generator, float* output, size_t count)
{
    if (generator && output)
        generator->impl.process(output, count);
}

} // extern "C"
