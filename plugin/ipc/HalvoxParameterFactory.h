/*
 * Lets code obtain either end of the shared segment through an interface, so a different factory
 * can supply other implementations. Ownership of the object passes to the caller's unique_ptr.
 */
#pragma once

#include "plugin/ipc/HalvoxParameterClient.h"
#include "plugin/ipc/HalvoxParameterServer.h"

#include <memory>

namespace halvoxIPC {

class IHalvoxParameterFactory {
public:
    virtual ~IHalvoxParameterFactory() = default;
    virtual void createServer(std::unique_ptr<IHalvoxParameterServer>& out) const = 0;
    virtual void createClient(std::unique_ptr<IHalvoxParameterClient>& out) const = 0;
};

class HalvoxParameterFactory : public IHalvoxParameterFactory {
public:
    void createServer(std::unique_ptr<IHalvoxParameterServer>& out) const override;
    void createClient(std::unique_ptr<IHalvoxParameterClient>& out) const override;
};

} // namespace halvoxIPC
