/*
 * Takes flat snapshots of a parameter set and reports which entries differ between two of them. A
 * test calls fieldsOf before and after an action and passes both maps to changedFields, which
 * compares them by name.
 */
#pragma once

// Every value a parameter change or a state load may write, by name, for comparing what
// changed.

#include "parameters/IParameterSet.h"

#include <map>
#include <memory>
#include <string>

namespace halvox::test {

using Fields = std::map<std::string, float>;

// Flags, enums and integers are turned into floats so that one map holds them all; a flag becomes
// 0 or 1. The caller supplies clarity and the coordinate mode, which are not read from p.
inline Fields fieldsOf(const velk::IParameterSet& p, float clarity, int coordinateMode)
{
    // Must be filled before the list is built, as the entries from reverbOn to outputFormat are
    // read through it.
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> r;
    p.createReloadParameterSet(r);
    return {
        {"azimuth", p.getAzimuth()},
        {"elevation", p.getElevation()},
        {"distance", p.getDistance()},
        {"distanceScale", p.getDistanceScale()},
        {"occlusion", p.getOcclusion()},
        {"bassBoost", float(p.isBassBoostEnabled())},
        {"directGain", p.getDirectGain()},
        {"directPathOcclusion", p.getDirectPathOcclusion()},
        {"reflectionLowPass", p.getReflectionLowPass()},
        {"reflectionHighPass", p.getReflectionHighPass()},
        {"azimuthScale", p.getAzimuthScale()},
        {"stereoWidth", p.getStereoWidth()},
        {"lfeGain", p.getLfeGain()},
        {"reflectionGain", p.getReflectionGain()},
        {"topWall", p.getTopWall()},
        {"bottomWall", p.getBottomWall()},
        {"leftWall", p.getLeftWall()},
        {"rightWall", p.getRightWall()},
        {"frontWall", p.getFrontWall()},
        {"backWall", p.getBackWall()},
        {"reverbGain", p.getReverbGain()},
        {"reverbLowPass", p.getReverbLowPass()},
        {"reverbHighPass", p.getReverbHighPass()},
        {"roomSize", p.getRoomSize()},
        {"bypass", float(p.isBypassed())},
        {"masterGain", p.getMasterGain()},
        {"reverbOn", float(r->isReverbActive())},
        {"reflectionsOn", float(r->areReflectionsActive())},
        {"performanceMode", float(r->isPerformanceMode())},
        {"realtimeAuralization", float(r->isRealtimeAuralization())},
        {"roomType", float(r->getRoomType())},
        {"outputFormat", float(r->getOutputFormat().getFormat())},
        {"clarity", clarity},
        {"mode", float(coordinateMode)},
    };
}

// Returns the new values only: distance going from 1 to 2 gives {distance: 2}, and equal snapshots
// give an empty map. Both maps need the same names, since at() throws for one missing from before.
// A NaN counts as changed even if it was NaN already.
inline Fields changedFields(const Fields& before, const Fields& after)
{
    Fields changed;
    for (const auto& [name, value] : after)
        if (!(before.at(name) == value))
            changed[name] = value;
    return changed;
}

} // namespace halvox::test
