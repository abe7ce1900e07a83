/*
 * Hands out a new server or client as its interface, replacing whatever the caller's pointer held
 * before.
 */
#include "plugin/ipc/HalvoxParameterFactory.h"

namespace halvoxIPC {

void HalvoxParameterFactory::createServer(std::unique_ptr<IHalvoxParameterServer>& out) const
{
    out = std::make_unique<HalvoxParameterServer>();
}

void HalvoxParameterFactory::createClient(std::unique_ptr<IHalvoxParameterClient>& out) const
{
    out = std::make_unique<HalvoxParameterClient>();
}

} // namespace halvoxIPC
