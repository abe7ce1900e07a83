#include "plugin/ParameterDispatch.h"

#include "parameters/ParameterSet.h"

#include <cmath>
#include <stdexcept>

namespace halvox {

namespace {
thread_local std::uint64_t dispatchCount = 0;

bool on(float v) { return v > 0.5f; }
} // namespace

ParameterDispatch::ParameterDispatch(const ParameterIds& i, int e, const RoomDictionary& r, velk::IParameterSet& p,
                                     boost::any& c, CoordinateSynchronizer& s)
    : ids(i), edition(e), rooms(r), parameters(p), clarityHolder(c), synchronizer(s)
{
}

std::uint64_t ParameterDispatch::dispatchesOnThisThread() { return dispatchCount; }

void ParameterDispatch::setRoomFromChoice(float v)
{
    // A host may automate anything, NaN included, and this runs on its audio thread: a
    // value that names no room keeps the current one instead of throwing into the host.
    if (!std::isfinite(v) || v < -1.0f || v > 1000.0f)
        return;
    try {
        parameters.setRoomType(rooms.keyOf(static_cast<int>(v + 0.4f) + 1), true);
    } catch (const std::out_of_range&) {
    }
}

void ParameterDispatch::dispatch(const juce::String& id, float v)
{
    ++dispatchCount;
    // A host may automate NaN or infinity (JUCE's wrappers pass them on, on the audio thread):
    // such a value changes nothing, so no smoother or filter downstream can latch it.
    if (!std::isfinite(v))
        return;
    auto& p = parameters;

    // The order is fixed: the first equal identifier wins. Each identifier is asked for at
    // the moment of its comparison, so Tesso is never asked for one it refuses.
    if (id == ids.getVirtualAcousticsId())
        setRoomFromChoice(v);
    else if (id == ids.getBypassId())
        p.setBypass(on(v), false);
    else if (id == ids.getReverbOnId())
        p.setReverbEnabled(on(v), true);
    else if (id == ids.getReflectionOnId())
        p.setReflectionsEnabled(on(v), true);
    else if (id == ids.getPerformanceModeId())
        p.setPerformanceMode(on(v), true);
    else if (id == ids.getReverbGainId())
        p.setReverbGain(v, false);
    else if (id == ids.getReflectionGainId())
        p.setReflectionGain(v, false);
    else if (id == ids.getDirectGainId())
        p.setDirectGain(v, false);
    else if (id == ids.getReflectionLowPassId())
        p.setReflectionLowPass(v, false);
    else if (edition != 1 && id == ids.getReflectionHighPassId())
        p.setReflectionHighPass(v, false);
    else if (id == ids.getReverbLowPassId())
        p.setReverbLowPass(v, false);
    else if (edition != 1 && id == ids.getReverbHighPassId())
        p.setReverbHighPass(v, false);
    else if (id == ids.getStereoWidthId())
        p.setStereoWidth(v, false);
    else if (id == ids.getBassBoostId())
        p.setBassBoostEnabled(on(v), false);
    else if (id == ids.getRoomSizeId())
        p.setRoomSize(v, false);
    else if (id == ids.getXId())
        synchronizer.setX(v);
    else if (id == ids.getYId())
        synchronizer.setY(v);
    else if (id == ids.getZId())
        synchronizer.setZ(v);
    else if (id == ids.getAzimuthId())
        synchronizer.setAzimuth(v);
    else if (id == ids.getElevationId())
        synchronizer.setElevation(v);
    else if (id == ids.getDistanceId())
        synchronizer.setDistance(v);
    else if (id == ids.getCoordinateSystemId())
        synchronizer.setMode(on(v) ? 0 : 1);
    else if (id == ids.getMasterGainId())
        p.setMasterGain(v, false);
    else if (id == ids.getClarityId())
        boost::any_cast<velk::ExtraParameterSet&>(clarityHolder).setClarity(v);
    else if (edition == 1)
        return; // Tesso has none of the rest
    else if (id == ids.getAzimuthScaleId())
        p.setAzimuthScale(v, false);
    else if (id == ids.getDistanceScaleId())
        p.setDistanceScale(v, false);
    else if (id == ids.getOcclusionId())
        p.setOcclusion(v, false);
    else if (id == ids.getRealTimeAuralizationId())
        p.setRealtimeAuralization(on(v), true);
    else if (id == ids.getBottomWallId())
        p.setBottomWall(v, false);
    else if (id == ids.getTopWallId())
        p.setTopWall(v, false);
    else if (id == ids.getFrontWallId())
        p.setFrontWall(v, false);
    else if (id == ids.getBackWallId())
        p.setBackWall(v, false);
    else if (id == ids.getLeftWallId())
        p.setLeftWall(v, false);
    else if (id == ids.getRightWallId())
        p.setRightWall(v, false);
    else if (id == ids.getLfeGainId())
        p.setLfeGain(v, false);
}

void setParameterReachingDispatch(juce::RangedAudioParameter& parameter, float normalised,
                                  juce::AudioProcessorValueTreeState::Listener& listener)
{
    // parameterChanged runs synchronously on this thread, so this thread's count tells
    // whether the value-tree state passed the change on.
    const auto before = ParameterDispatch::dispatchesOnThisThread();
    parameter.setValueNotifyingHost(normalised);
    if (ParameterDispatch::dispatchesOnThisThread() == before)
        listener.parameterChanged(parameter.paramID, parameter.convertFrom0to1(parameter.getValue()));
}

} // namespace halvox
