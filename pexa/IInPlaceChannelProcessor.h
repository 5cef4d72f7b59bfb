#pragma once

#include "talm/AudioBuffer.h"

namespace quolt::pexa {

// A per-channel processor that works in place and keeps its state between calls.
// process() runs on the audio thread: no allocation, no locks, no exceptions.
class IInPlaceChannelProcessor {
public:
    virtual ~IInPlaceChannelProcessor() = default;
    virtual void process(talm::ChannelView<float>& channel) = 0;
};

} // namespace quolt::pexa
