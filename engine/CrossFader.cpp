#include "engine/CrossFader.h"

#include <algorithm>
#include <new>

namespace quolt::mirova::engine {

CrossFader::CrossFader(std::size_t channels, std::size_t bufferSize, long long rampMs, int sampleRate)
    : channelCount_(channels), fadeBuffer_(bufferSize, 0.0f), ramp_(px_ramp_generator_create(rampMs, sampleRate, 0.0f))
{
    if (ramp_ == nullptr)
        throw std::bad_alloc();
}

CrossFader::~CrossFader()
{
    px_ramp_generator_destroy(ramp_);
}

void CrossFader::fade(bool toSecond) noexcept
{
    px_ramp_generator_set_destination_value(ramp_, toSecond ? 1.0f : 0.0f);
}

void CrossFader::process(const float* const* a, const float* const* b, float* const* out, std::size_t count) noexcept
{
    count = std::min(count, fadeBuffer_.size());
    float* g = fadeBuffer_.data();
    px_ramp_generator_process(ramp_, g, count);
    for (std::size_t c = 0; c < channelCount_; ++c)
        for (std::size_t j = 0; j < count; ++j)
            out[c][j] = (1.0f - g[j]) * a[c][j] + g[j] * b[c][j];
}

}  // namespace quolt::mirova::engine
