/*
 * Defines the interface through which the rest of the code learns the identifier of a host
 * parameter, so that code such as the dispatch can be written once for both editions. A caller
 * fetches the object for its edition once and may keep the pointer. Getters return a string by
 * value, which for juce::String shares the text instead of copying it.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace halvox {

// The host parameter identifiers of one edition. Every user asks this object; nobody
// spells an identifier out.
class ParameterIds {
public:
    virtual ~ParameterIds() = default;

    // The declaration order is also the numbering order in the implementations.
    virtual juce::String getCoordinateSystemId() const = 0;
    virtual juce::String getAzimuthId() const = 0;
    virtual juce::String getElevationId() const = 0;
    virtual juce::String getDistanceId() const = 0;
    virtual juce::String getXId() const = 0;
    virtual juce::String getYId() const = 0;
    virtual juce::String getZId() const = 0;
    virtual juce::String getDirectGainId() const = 0;
    // This getter and the next two throw std::logic_error in Tesso.
    virtual juce::String getAzimuthScaleId() const = 0;
    virtual juce::String getDistanceScaleId() const = 0;
    virtual juce::String getOcclusionId() const = 0;
    virtual juce::String getVirtualAcousticsId() const = 0;
    virtual juce::String getRoomSizeId() const = 0;
    virtual juce::String getReverbOnId() const = 0;
    virtual juce::String getReverbGainId() const = 0;
    virtual juce::String getReverbLowPassId() const = 0;
    // Throws in Tesso, unlike the low-pass getter above.
    virtual juce::String getReverbHighPassId() const = 0;
    virtual juce::String getReflectionOnId() const = 0;
    virtual juce::String getReflectionGainId() const = 0;
    virtual juce::String getReflectionLowPassId() const = 0;
    // Tesso refuses this one and the seven that follow, up to the right wall.
    virtual juce::String getReflectionHighPassId() const = 0;
    virtual juce::String getRealTimeAuralizationId() const = 0;
    virtual juce::String getTopWallId() const = 0;
    virtual juce::String getBottomWallId() const = 0;
    virtual juce::String getFrontWallId() const = 0;
    virtual juce::String getBackWallId() const = 0;
    virtual juce::String getLeftWallId() const = 0;
    virtual juce::String getRightWallId() const = 0;
    virtual juce::String getBypassId() const = 0;
    virtual juce::String getBassBoostId() const = 0;
    virtual juce::String getPerformanceModeId() const = 0;
    virtual juce::String getStereoWidthId() const = 0;
    virtual juce::String getMasterGainId() const = 0;
    // The last of the getters that Tesso refuses.
    virtual juce::String getLfeGainId() const = 0;
    virtual juce::String getClarityId() const = 0;
};

// Edition 1 is Tesso; every other edition is Korvo. The objects live as long as the module.
const ParameterIds* getParameterIdsForEdition(int edition);

} // namespace halvox
