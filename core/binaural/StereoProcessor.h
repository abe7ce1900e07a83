#pragma once

#include "engine/Processors.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace halvox::velk {

// The panning response of the plain-stereo output, addressed like an HRIR set.
class IStereoProcessor : public IInPlaceProcessor {
public:
    // Degrees, positive to the left (the negated source azimuth), as IHrir::getHrir takes it.
    virtual void setAzimuth(int azimuth) = 0;
    virtual void setElevation(int elevation) = 0;
    // process copies the pair of the set direction into channels 0 and 1 (n samples each).
};

// The panning responses of one length n on the 5-degree grid of the HRIR set. A response
// depends only on the sine of its grid angle, so the grid's 2701 cells share a few dozen
// responses, and every processor of the same length shares one table.
class StereoPanningTable {
public:
    static constexpr int columns = 73; // azimuth 5c - 180
    static constexpr int rows = 37;    // elevation 5r - 90

    explicit StereoPanningTable(std::size_t length);

    // The table for this length, built on first use and shared while any holder lives.
    // Takes a lock: call it where engines are built, never on the audio thread.
    static std::shared_ptr<const StereoPanningTable> forLength(std::size_t length);

    std::size_t getLength() const { return length; }
    // 2n values: channel 0's n samples, then channel 1's.
    const float* cell(int column, int row) const { return grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]; }
    std::size_t getDistinctResponses() const { return sines.size(); }

private:
    const float* responseFor(float angleDegrees);

    std::size_t length;
    std::vector<float> sines;
    std::vector<float> store;
    std::array<std::array<const float*, rows>, columns> grid{};
};

class StereoProcessor : public IStereoProcessor {
public:
    StereoProcessor(std::size_t length, int sampleRate);

    void setAzimuth(int azimuth) override { lookupAzimuth = azimuth; }
    void setElevation(int elevation) override { lookupElevation = elevation; }
    // Buffers with fewer than two channels or n frames receive what fits.
    void process(MultichannelBuffer& buffer) override;

private:
    std::size_t length;
    int builtForRate = 0;
    int lookupAzimuth = 0;
    int lookupElevation = 0;
    std::shared_ptr<const StereoPanningTable> table;
};

} // namespace halvox::velk
