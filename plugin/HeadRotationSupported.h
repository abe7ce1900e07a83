#pragma once

#include "plugin/ipc/HalvoxParameterClient.h"

#include "buffers/RotationMatrix.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace halvox {

// The Korvo parameter set: the listener rotation comes from the head-rotation channel.
// Everything else is the plain set's. The client goes before the set part.
template <typename Set>
class HeadRotationSupported : public Set {
public:
    explicit HeadRotationSupported(std::unique_ptr<halvoxIPC::IHalvoxParameterClient> c) : client(std::move(c)) {}

    velk::RotationMatrix getRotationMatrix() const override
    {
        const halvoxIPC::Matrix m = client->getHeadRotation().getMatrix();
        velk::RotationMatrix r;
        std::copy(m.begin(), m.end(), r.data());
        return r;
    }

private:
    std::unique_ptr<halvoxIPC::IHalvoxParameterClient> client;
};

} // namespace halvox
