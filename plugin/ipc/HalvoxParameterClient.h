#pragma once

#include "plugin/ipc/HeadRotation.h"

#include <boost/interprocess/managed_shared_memory.hpp>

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
// unconnected and reads identity, inactive.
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
    std::unique_ptr<HeadRotation> headRotation; // destroyed after the segment is closed
    boost::interprocess::managed_shared_memory segment;
};

} // namespace halvoxIPC
