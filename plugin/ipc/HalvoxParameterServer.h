#pragma once

#include "plugin/ipc/HeadRotation.h"

#include <boost/interprocess/managed_shared_memory.hpp>

#include <memory>

namespace halvoxIPC {

class IHalvoxParameterServer {
public:
    virtual ~IHalvoxParameterServer() = default;
    virtual IHeadRotationServer& getHeadRotationServer() = 0;
};

// The publisher's side: creates the segment (replacing a stale one) and the object in it;
// removes the segment's name again when destroyed.
class HalvoxParameterServer : public IHalvoxParameterServer {
public:
    HalvoxParameterServer();
    ~HalvoxParameterServer() override;

    HalvoxParameterServer(const HalvoxParameterServer&) = delete;
    HalvoxParameterServer& operator=(const HalvoxParameterServer&) = delete;

    IHeadRotationServer& getHeadRotationServer() override { return *headRotation; }

private:
    boost::interprocess::managed_shared_memory segment;
    std::unique_ptr<HeadRotation> headRotation;
};

} // namespace halvoxIPC
