/*
 * Exposes the biquad coefficient generator and processor through the C interface. Each opaque
 * handle struct wraps one C++ object in its impl member. The functions check the handle for null,
 * convert between the C and C++ coefficient structs, and forward to impl. Coefficients go out of a
 * generator handle to the caller, who passes them into a processor handle.
 */
#include "pexa/px_biquad.h"

#include "pexa/PxHandle.h"
#include "pexa/filter/Biquad.h"

using quolt::pexa::BiquadCoefficientBundle;
using quolt::pexa::BiquadCoefficientGenerator;
using quolt::pexa::BiquadProcessor;
using quolt::pexa::IBiquadCoefficientGenerator;
using quolt::pexa::detail::createHandle;

struct px_biquad_coefficient_generator : quolt::pexa::detail::PxHandle<BiquadCoefficientGenerator> {
    using PxHandle::PxHandle;
};

struct px_biquad_processor : quolt::pexa::detail::PxHandle<BiquadProcessor> {
    using PxHandle::PxHandle;
};

namespace {
// Field-by-field copies, so the two struct layouts never need to match.
BiquadCoefficientBundle toBundle(px_biquad_coefficients c) { return {c.b0, c.b1, c.b2, c.a1, c.a2}; }
px_biquad_coefficients fromBundle(const BiquadCoefficientBundle& c) { return {c.b0, c.b1, c.b2, c.a1, c.a2}; }
} // namespace

extern "C" {

px_biquad_coefficient_generator* px_biquad_coefficient_generator_create(BiquadType type, int sample_rate,
                                                                        float frequency_hz, float gain_db,
                                                                        float resonance)
{
    const int index = static_cast<int>(type);
    // The C enum starts at 0 and the C++ one at 1, hence index + 1: BiquadTypePeak 0 becomes Peak
    // 1 and BiquadTypeAllpass 6 becomes Allpass 7. Values outside 0 to 6 return null here and
    // never reach the constructor's out_of_range check.
    if (index < BiquadTypePeak || index > BiquadTypeAllpass)
        return nullptr;
    return createHandle<px_biquad_coefficient_generator>(static_cast<IBiquadCoefficientGenerator::Type>(index + 1),
                                                         sample_rate, frequency_hz, gain_db, resonance);
}

// delete on a null pointer does nothing, so destroy accepts null.
void px_biquad_coefficient_generator_destroy(px_biquad_coefficient_generator* generator) { delete generator; }

void px_biquad_coefficient_generator_set_frequency(px_biquad_coefficient_generator* generator, float frequency_hz)
{
    if (generator)
        generator->impl.setFrequency(frequency_hz);
}

void px_biquad_coefficient_generator_set_gain(px_biquad_coefficient_generator* generator, float gain_db)
{
    if (generator)
        generator->impl.setGain(gain_db);
}

void px_biquad_coefficient_generator_set_resonance(px_biquad_coefficient_generator* generator, float resonance)
{
    if (generator)
        generator->impl.setResonance(resonance);
}

px_biquad_coefficients px_biquad_coefficient_generator_generate(const px_biquad_coefficient_generator* generator)
{
    // A default bundle has b0 = 1 and every other coefficient 0, which passes samples through
    // unchanged.
    return fromBundle(generator ? generator->impl.generate() : BiquadCoefficientBundle{});
}

px_biquad_processor* px_biquad_processor_create(px_biquad_coefficients coefficients)
{
    return createHandle<px_biquad_processor>(toBundle(coefficients));
}

void px_biquad_processor_destroy(px_biquad_processor* processor) { delete processor; }

void px_biquad_processor_set_coefficients(px_biquad_processor* processor, px_biquad_coefficients coefficients)
{
    if (processor)
        processor->impl.setCoefficient(toBundle(coefficients));
}

void px_biquad_processor_process(px_biquad_processor* processor, float* samples, size_t count)
{
    if (processor && samples)
        processor->impl.process(samples, count);
}

} // extern "C"
