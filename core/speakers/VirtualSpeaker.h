#pragma once

#include "formats/SpeakerLayouts.h"
#include "speakers/ISpeaker.h"

#include <vector>

namespace halvox::velk {

// A pole of a layout whose share is spread over the listed real speakers, each with a
// weight from its place on the horizontal plane.
class VirtualSpeaker : public IVirtualSpeaker {
public:
    struct Entry {
        ISpeaker* speaker; // not owned
        float weight;
    };

    VirtualSpeaker(const LayoutVirtualSpeaker& record, const std::vector<ISpeaker*>& speakers);

    SphericalPosition getPosition() const override { return pole; }
    void addDirect(float value) override { distribute(value); }
    void addIndirect(float value) override { distribute(value); }
    void resetShares() override { height = 0.0f; }
    float getHeight() const override { return height; }

    const std::vector<Entry>& getEntries() const { return entries; }

private:
    void distribute(float value);

    std::vector<Entry> entries;
    SphericalPosition pole;
    float height = 0.0f;
};

} // namespace halvox::velk
