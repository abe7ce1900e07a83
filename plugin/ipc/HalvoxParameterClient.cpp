#include "plugin/ipc/HalvoxParameterClient.h"

#include "plugin/ipc/SegmentLookup.h"

#include <boost/interprocess/shared_memory_object.hpp>

namespace halvoxIPC {

namespace bip = boost::interprocess;

HalvoxParameterClient::HalvoxParameterClient()
{
    try {
        bip::shared_memory_object shared(bip::open_only, segmentName, bip::read_write);
        bip::offset_t size = 0;
        // Mapping beyond the end of a shorter object would fault on first touch.
        if (!shared.get_size(size) || size != bip::offset_t(segmentSize))
            return;
        bip::mapped_region mapped(shared, bip::read_write, 0, segmentSize);
        HeadRotation::Data* data = nullptr;
        const auto result = lookUpHeadRotation(mapped.get_address(), mapped.get_size(), data);
        if (result == SegmentLookup::refused)
            return;
        segment.swap(mapped);
        if (result == SegmentLookup::found)
            headRotation = std::make_unique<HeadRotation>(data);
        connected = true;
    } catch (...) {
        // No publisher (or a segment we cannot map): stay unconnected for good.
        headRotation.reset();
        bip::mapped_region().swap(segment);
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
