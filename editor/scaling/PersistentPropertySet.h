#pragma once

#include "editor/kit/FloatValue.h"

#include <memory>

namespace halvox {

class IFactory;

// What the processor keeps for every editor it opens: the persistent UI scale.
class IPersistentPropertySet {
public:
    virtual ~IPersistentPropertySet() = default;
    virtual IFloatValue& getUiScale() = 0;
};

class PersistentPropertySet : public IPersistentPropertySet {
public:
    explicit PersistentPropertySet(const IFactory& factory);

    PersistentPropertySet(const PersistentPropertySet&) = delete;
    PersistentPropertySet& operator=(const PersistentPropertySet&) = delete;

    IFloatValue& getUiScale() override { return *uiScale; }

private:
    float scale = 1.0f;
    std::unique_ptr<IFloatValue> uiScale;
};

} // namespace halvox
