#include "plugin/ipc/HalvoxParameterClient.h"

namespace halvoxIPC {

namespace bip = boost::interprocess;

HalvoxParameterClient::HalvoxParameterClient()
{
    try {
        bip::managed_shared_memory opened(bip::open_only, segmentName);
        segment.swap(opened);
        if (auto* data = segment.find<HeadRotation::Data>(objectName).first)
            headRotation = std::make_unique<HeadRotation>(data);
        connected = true;
    } catch (...) {
        // No publisher (or a segment we cannot use): stay unconnected for good.
        headRotation.reset();
        bip::managed_shared_memory().swap(segment);
        connected = false;
    }
}

IHeadRotationClient& HalvoxParameterClient::getHeadRotation()
{
    if (connected && headRotation)
        return *headRotation;
    return EmptyHeadRotation::instance();
}

} // namespace halvoxIPC
