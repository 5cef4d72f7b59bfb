#pragma once

namespace quolt::mirova::engine {

// The choices of the largest internal block (the "Latency" preference), in samples, and its default.
inline constexpr unsigned long latencyChoices[] = {128, 256, 512, 1024};
inline constexpr unsigned long defaultLatency = 512;

// The internal block for a host block under a latency limit: as getLatencySamples, but never above
// the limit, which is taken as the nearest choice at or below it (the smallest choice below them
// all). Host blocks larger than the result are processed as several internal blocks.
unsigned long internalBlockSize(unsigned long hostBlockSize, unsigned long maxBlockSize);

} // namespace quolt::mirova::engine
