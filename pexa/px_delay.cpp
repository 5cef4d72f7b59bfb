/*
 * Wraps the fixed and the per-sample variable delay lines as opaque C handles. create forwards its
 * arguments to the C++ constructor and destroy deletes the handle. Each other call returns without
 * effect when the handle or a buffer pointer is null.
 */
#include "pexa/px_delay.h"

#include "pexa/PxHandle.h"
#include "pexa/dynamics/Delay.h"

using quolt::pexa::detail::createHandle;

struct px_delay_processor : quolt::pexa::detail::PxHandle<quolt::pexa::DelayProcessor> {
    using PxHandle::PxHandle;
};

struct px_vardelay_processor : quolt::pexa::detail::PxHandle<quolt::pexa::VarDelayProcessor> {
    using PxHandle::PxHandle;
};

extern "C" {

px_delay_processor* px_delay_processor_create(size_t maximum_delay, size_t delay)
{
    // maximum_delay and delay are passed to the constructor in this order.
    return createHandle<px_delay_processor>(maximum_delay, delay);
}

void px_delay_processor_destroy(px_delay_processor* processor) { delete processor; }

void px_delay_processor_set_delay_samples(px_delay_processor* processor, size_t delay)
{
    if (processor)
        processor->impl.setDelaySamples(delay);
}

void px_delay_processor_process(px_delay_processor* processor, float* samples, size_t count)
{
    if (processor && samples)
        processor->impl.process(samples, count);
}

px_vardelay_processor* px_vardelay_processor_create(size_t maximum_delay)
{
    return createHandle<px_vardelay_processor>(maximum_delay);
}

void px_vardelay_processor_destroy(px_vardelay_processor* processor) { delete processor; }

void px_vardelay_processor_process(px_vardelay_processor* processor, float* samples, const float* delays,
                                   size_t count)
{
    // Both buffers are checked because delays is read alongside samples for all count entries.
    if (processor && samples && delays)
        processor->impl.process(samples, delays, count);
}

} // extern "C"
