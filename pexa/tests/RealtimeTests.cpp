// Real-time safety: nothing in the processing calls allocates.

#include <gtest/gtest.h>

#include <vector>

#include "pexa/Factory.h"
#include "pexa/px.h"
#include "pexa/spatial/Spatial.h"
#include "tests/support/AllocationCounter.h"

using quolt::mirova::test::countAllocations;

// Every processor is created before the counted region, so only the setter and process calls
// inside the lambda are measured; the test passes only if none of them allocates.
TEST(RealtimeSafety, ProcessingDoesNotAllocate)
{
    using namespace quolt::pexa;
    Factory factory;
    auto* generator = px_biquad_coefficient_generator_create(BiquadTypeHighShelf, 48000, 8000, 3, 0.75f);
    auto* biquad = px_biquad_processor_create(px_biquad_coefficient_generator_generate(generator));
    auto* peak = px_peak_detector_create(144000);
    auto* rms = px_rms_detector_create(9600);
    auto* ramp = px_ramp_generator_create(10, 48000, 0);
    auto* delay = px_delay_processor_create(1024, 100);
    auto* vardelay = px_vardelay_processor_create(64);
    const GateGainParameterBundle gateParameters{-40, 10, 10, 10, -2, 5, 50};
    auto* gate = px_gate_gain_create(&gateParameters);
    auto butterworth = factory.createButterworthCrossoverFilter(crossover::ICrossoverFilter::Lowpass, 48000, 200, 4);
    auto linkwitz = factory.createLinkwitzRileyCrossoverFilter(crossover::ICrossoverFilter::Highpass, 48000, 200, 4);
    auto allpass = factory.createAllpassCrossoverFilter(48000, 200);

    // One 512-sample block runs through every processor in turn and its contents change on each
    // pass; that does not matter, because only allocations are counted, not output values. delays
    // holds 3.5 samples, a fractional delay for the variable delay.
    std::vector<float> block(512, 0.25f), gains(512), delays(512, 3.5f);
    talm::ChannelView<float> view(block.data(), block.size());

    const std::size_t count = countAllocations([&] {
        // Four passes change the values each pass: shelf gain 0 to 3, ramp destination 0, 1, 0, 1,
        // and Butterworth frequency 300 to 303. That way the setters run on a real change, not
        // only on a repeat of the same value.
        for (int i = 0; i < 4; ++i) {
            px_biquad_coefficient_generator_set_gain(generator, float(i));
            px_biquad_processor_set_coefficients(biquad, px_biquad_coefficient_generator_generate(generator));
            px_biquad_processor_process(biquad, block.data(), block.size());
            px_peak_detector_process(peak, block.data(), block.size());
            px_rms_detector_process(rms, block.data(), block.size());
            px_ramp_generator_set_destination_value(ramp, float(i % 2));
            px_ramp_generator_process(ramp, gains.data(), gains.size());
            px_multiply_buffer(block.data(), gains.data(), block.data(), block.size());
            px_merge_buffer(gains.data(), block.data(), block.size(), 0.5f);
            px_delay_processor_set_delay_samples(delay, 200);
            px_delay_processor_process(delay, block.data(), block.size());
            px_vardelay_processor_process(vardelay, block.data(), delays.data(), block.size());
            px_gate_gain_set_threshold(gate, -30);
            px_gate_gain_process(gate, gains.data(), gains.size());
            butterworth->setFrequency(300.0f + float(i));
            butterworth->process(view);
            linkwitz->process(view);
            allpass->setFrequency(400.0f);
            allpass->process(view);
            const px_polar_position position{30, 0, 1};
            const px_rotation rotation{float(i * 10), 5, 0};
            (void)px_polar_rotate(&position, &rotation);
            (void)px_nearest_azimuth_in_sequence(i * 7, 15);
        }
    });
    EXPECT_EQ(count, 0u);
    // Control run: a lambda that plainly allocates must count above zero, or the zero above would
    // prove nothing. The volatile static keeps the new/delete pair from being removed.
    EXPECT_GT(countAllocations([] {
                  static char* volatile escaped;
                  escaped = new char[16];
                  delete[] escaped;
              }),
              0u); // the hook is live

    // The C-interface handles are released after both counts, so their teardown is not measured.
    px_biquad_coefficient_generator_destroy(generator);
    px_biquad_processor_destroy(biquad);
    px_peak_detector_destroy(peak);
    px_rms_detector_destroy(rms);
    px_ramp_generator_destroy(ramp);
    px_delay_processor_destroy(delay);
    px_vardelay_processor_destroy(vardelay);
    px_gate_gain_destroy(gate);
}
