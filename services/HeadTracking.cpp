#include "services/HeadTracking.h"

#include <utility>

namespace quolt::mirova {

HeadTracking::HeadTracking(std::unique_ptr<core::IIntParameter> yawParameter_,
                           std::unique_ptr<core::IOscReceiver> receiver_)
    : yawParameter(std::move(yawParameter_)), receiver(std::move(receiver_))
{
}

} // namespace quolt::mirova
