/*
 * Sets up the shared segment before the rotation object placed in it, and takes both down in
 * reverse.
 */
#include "plugin/ipc/HalvoxParameterServer.h"

namespace halvoxIPC {

namespace bip = boost::interprocess;

namespace {
bip::managed_shared_memory createSegment()
{
    bip::shared_memory_object::remove(segmentName);
    return bip::managed_shared_memory(bip::create_only, segmentName, segmentSize);
}
} // namespace

HalvoxParameterServer::HalvoxParameterServer()
    : segment(createSegment()),
      headRotation(std::make_unique<HeadRotation>(segment.construct<HeadRotation::Data>(objectName)()))
{
}

HalvoxParameterServer::~HalvoxParameterServer()
{
    // The wrapper was built on a pointer into the segment, so it goes before the unmapping.
    headRotation.reset();
    bip::managed_shared_memory().swap(segment);
    bip::shared_memory_object::remove(segmentName);
}

} // namespace halvoxIPC
