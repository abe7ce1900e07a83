/*
 * Turns host writes in either coordinate system into one polar position in the parameter set, and
 * drops writes that do not belong to the current mode. The cartesian fields persist between calls,
 * because each axis arrives alone and has to be combined with the latest values of the other two.
 */
#include "plugin/CoordinateSynchronizer.h"

#include "buffers/SphericalPosition.h"

#include <cmath>

namespace halvox {

using velk::SphericalPosition;

CoordinateSynchronizer::CoordinateSynchronizer(velk::IParameterSet& p) : parameters(&p) { takePositionFromParameters(); }

void CoordinateSynchronizer::takePositionFromParameters()
{
    const auto position = SphericalPosition::fromPolar(parameters->getElevation(), parameters->getAzimuth(),
                                                       parameters->getDistance());
    x = position.getX();
    y = position.getY();
    z = position.getZ();
}

void CoordinateSynchronizer::applyPosition()
{
    auto position = SphericalPosition::fromCartesian(x, y, z);
    // Only the written distance is limited, not the stored axes: with X at 40 and the others at 0,
    // the distance becomes 30 while x stays 40.
    position.limitDistance(maximumDistance);
    parameters->setAzimuth(position.getAzimuth(), false);
    parameters->setElevation(position.getElevation(), false);
    parameters->setDistance(position.getDistance(), false);
}

void CoordinateSynchronizer::setMode(int m)
{
    // Entering cartesian mode reloads the axes, so the next single-axis write continues from where
    // polar mode left the source. The reload precedes the store of the mode, since the axis
    // setters act as soon as they see 1.
    if (m != mode.load() && m == 1)
        takePositionFromParameters();
    mode = m;
}

void CoordinateSynchronizer::setX(float v)
{
    if (mode.load() != 1 || !std::isfinite(v))
        return;
    x = v;
    applyPosition();
}

void CoordinateSynchronizer::setY(float v)
{
    if (mode.load() != 1 || !std::isfinite(v))
        return;
    y = v;
    applyPosition();
}

void CoordinateSynchronizer::setZ(float v)
{
    if (mode.load() != 1 || !std::isfinite(v))
        return;
    z = v;
    applyPosition();
}

void CoordinateSynchronizer::setAzimuth(float v)
{
    if (mode.load() == 0 && std::isfinite(v))
        parameters->setAzimuth(v, false);
}

void CoordinateSynchronizer::setElevation(float v)
{
    if (mode.load() == 0 && std::isfinite(v))
        parameters->setElevation(v, false);
}

void CoordinateSynchronizer::setDistance(float v)
{
    if (mode.load() != 0 || !std::isfinite(v))
        return;
    parameters->setDistance(std::min(maximumDistance, v), false);
}

} // namespace halvox
