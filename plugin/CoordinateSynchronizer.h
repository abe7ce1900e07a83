#pragma once

#include "parameters/IParameterSet.h"

#include <atomic>

namespace halvox {

// Keeps one source position out of the two host triples: in cartesian mode (1) X, Y and
// Z are converted and written as azimuth, elevation and distance; in polar mode (0) the
// polar values pass. The distance never exceeds 30 m; a value that is not finite changes
// nothing. Fields are atomic because the
// editor reads the mode on the message thread while automation writes on others.
class CoordinateSynchronizer {
public:
    static constexpr float maximumDistance = 30.0f;

    explicit CoordinateSynchronizer(velk::IParameterSet& parameters);

    void setMode(int mode);
    void setX(float v);
    void setY(float v);
    void setZ(float v);
    void setAzimuth(float v);
    void setElevation(float v);
    void setDistance(float v);
    int getMode() const { return mode.load(); }

private:
    void takePositionFromParameters();
    void applyPosition();

    std::atomic<float> x{0.0f}, y{0.0f}, z{0.0f};
    velk::IParameterSet* parameters;
    std::atomic<int> mode{1};
};

} // namespace halvox
