/*
 * Holds three independent flags and hands them out by reference, so everyone given the same bundle
 * reads and changes the same values. The references point into the bundle, which must outlive
 * whatever keeps them.
 */
#pragma once

#include "editor/kit/BoolValue.h"

namespace halvox {

class IOverlaysVisibilityStateBundle {
public:
    virtual ~IOverlaysVisibilityStateBundle() = default;
    virtual IBoolValue& getWarningSuppressed() = 0;
    virtual IBoolValue& getWarningVisible() = 0;
    virtual IBoolValue& getSpareFlag() = 0;
};

class OverlaysVisibilityStateBundle : public IOverlaysVisibilityStateBundle {
public:
    IBoolValue& getWarningSuppressed() override { return warningSuppressed; }
    IBoolValue& getWarningVisible() override { return warningVisible; }
    IBoolValue& getSpareFlag() override { return spareFlag; }

private:
    BoolValue warningSuppressed;
    BoolValue warningVisible;
    BoolValue spareFlag;
};

} // namespace halvox
