#pragma once

#include "plugin/ipc/HeadRotation.h"

#include <boost/interprocess/mapped_region.hpp>

#include <memory>

namespace halvoxIPC {

class IHalvoxParameterClient {
public:
    virtual ~IHalvoxParameterClient() = default;
    virtual bool isConnected() const = 0;
    virtual IHeadRotationClient& getHeadRotation() = 0;
};

// The plug-in's side. Looks for the publisher's segment once, at construction, and never
// again: a publisher that starts later is not seen. Without a segment it stays
// unconnected and reads identity, inactive. The segment is outside input: it is mapped
// and checked (see lookUpHeadRotation), never opened through Boost's segment manager, whose
// opening waits for ever on a half-made segment and whose lookup locks a mutex that a dead
// process may hold. A segment that fails a check counts as no publisher.
class HalvoxParameterClient : public IHalvoxParameterClient {
public:
    HalvoxParameterClient();
    ~HalvoxParameterClient() override = default;

    HalvoxParameterClient(const HalvoxParameterClient&) = delete;
    HalvoxParameterClient& operator=(const HalvoxParameterClient&) = delete;

    bool isConnected() const override { return connected; }
    IHeadRotationClient& getHeadRotation() override;

private:
    bool connected = false;
    std::unique_ptr<HeadRotation> headRotation; // destroyed after the segment is unmapped
    boost::interprocess::mapped_region segment;
};

} // namespace halvoxIPC
