/*
 * Splits the parameter model into small read-only views and write interfaces, so a part of the
 * engine sees just the values it works with. The whole-model interface joins them by virtual
 * inheritance, which leaves one shared base per view however many paths lead to it. Continuous
 * values are read live through the views, while structural ones are read from a snapshot that a
 * reload listener can request when it hears of a change. The clarity amount stands apart with an
 * interface of its own.
 */
#pragma once

#include "buffers/RotationMatrix.h"
#include "formats/OutputFormat.h"
#include "rooms/VirtualAcoustics.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

namespace hpc {
// In general a linear-phase filter delays all frequencies equally, while a minimum-phase filter
// has the least delay possible for the same magnitude response.
struct CompensationFilters {
    enum PhaseResponseType : std::uint8_t { Linear = 0, Minimum = 1 };
};

// Live values only: the selection and the phase response type are set through IParameterSet below
// but read back from the reload snapshot.
class IParameterSetView {
public:
    virtual ~IParameterSetView() = default;
    virtual bool getSwitch() const = 0;
    virtual float getFirstValue() const = 0;
    virtual float getSecondValue() const = 0;
};

// The virtual base lets a class such as detail::HpcParameters supply these members for a larger
// class that also inherits this interface by another path.
class IParameterSet : public virtual IParameterSetView {
public:
    // In ParameterSet, notify goes on with the value to the parameter that stores it, and the same
    // holds for the other setters that take the flag.
    virtual void setSwitch(bool value, bool notify) = 0;
    virtual void setFirstValue(float value, bool notify) = 0;
    virtual void setSecondValue(float value, bool notify) = 0;
    virtual void setSelection(int value, bool notify) = 0;
    virtual void setPhaseResponseType(CompensationFilters::PhaseResponseType value, bool notify) = 0;
};
} // namespace hpc

namespace drywet {
// Has two getters with the same names and signatures as hpc::IParameterSetView. A class that
// inherits both needs separate overriders in separate bases, because a single override of
// getFirstValue would answer for both.
class IParameterView {
public:
    virtual ~IParameterView() = default;
    virtual float getFirstValue() const = 0;
    virtual float getSecondValue() const = 0;
};

// The setters clash with those of hpc in the same way. Call them through this interface, since the
// bare name is ambiguous on the full model.
class IParameterSet : public virtual IParameterView {
public:
    virtual void setFirstValue(float value, bool notify) = 0;
    virtual void setSecondValue(float value, bool notify) = 0;
};
} // namespace drywet

// What the input chain reads once per block. InputProcessor multiplies distance by its scale and
// raises the product to at least 0.1, so an implementation can return the raw values.
class IInputParameterSetView {
public:
    virtual ~IInputParameterSetView() = default;
    virtual float getDistance() const = 0;
    virtual float getDistanceScale() const = 0;
    virtual float getOcclusion() const = 0;
    virtual bool isBassBoostEnabled() const = 0;
};

class IInputParameterSet : public virtual IInputParameterSetView {
public:
    virtual void setDistance(float value, bool notify) = 0;
    virtual void setDistanceScale(float value, bool notify) = 0;
    virtual void setOcclusion(float value, bool notify) = 0;
    virtual void setBassBoostEnabled(bool value, bool notify) = 0;
};

// Has no write interface of its own: the setters are spread over the other sets and IParameterSet
// itself, and the rotation matrix has none.
class ISpatialParameterSetView {
public:
    virtual ~ISpatialParameterSetView() = default;
    virtual float getAzimuth() const = 0;
    virtual float getElevation() const = 0;
    virtual float getDirectGain() const = 0;
    // ParameterSet stores this apart from getOcclusion, each with its own setter.
    virtual float getDirectPathOcclusion() const = 0;
    virtual float getOcclusion() const = 0;
    virtual float getReflectionLowPass() const = 0;
    virtual float getReflectionHighPass() const = 0;
    virtual RotationMatrix getRotationMatrix() const = 0;
    virtual float getAzimuthScale() const = 0;
    virtual float getStereoWidth() const = 0;
    virtual float getLfeGain() const = 0;
    virtual float getDistance() const = 0;
    virtual float getDistanceScale() const = 0;
    virtual float getReflectionGain() const = 0;
    virtual float getTopWall() const = 0;
    virtual float getBottomWall() const = 0;
    virtual float getLeftWall() const = 0;
    virtual float getRightWall() const = 0;
    virtual float getFrontWall() const = 0;
    virtual float getBackWall() const = 0;
};

// Repeats distance, scale and occlusion from the input view. In ParameterSet one stored value
// stands behind both, so readers of either view get the same setting.
class IReverbParameterView {
public:
    virtual ~IReverbParameterView() = default;
    virtual float getReverbGain() const = 0;
    virtual float getReverbLowPass() const = 0;
    virtual float getReverbHighPass() const = 0;
    virtual float getRoomSize() const = 0;
    virtual float getDistance() const = 0;
    virtual float getDistanceScale() const = 0;
    virtual float getOcclusion() const = 0;
};

class IReverbParameterSet : public virtual IReverbParameterView {
public:
    virtual void setReverbGain(float value, bool notify) = 0;
    virtual void setReverbLowPass(float value, bool notify) = 0;
    virtual void setReverbHighPass(float value, bool notify) = 0;
    virtual void setRoomSize(float value, bool notify) = 0;
    virtual void setDistance(float value, bool notify) = 0;
    virtual void setDistanceScale(float value, bool notify) = 0;
    virtual void setOcclusion(float value, bool notify) = 0;
};

// Same getters as IReverbParameterView plus the LFE gain, yet not derived from it, so a pointer to
// one view does not convert to the other.
class IMultichannelReverbParameterView {
public:
    virtual ~IMultichannelReverbParameterView() = default;
    virtual float getReverbGain() const = 0;
    virtual float getReverbLowPass() const = 0;
    virtual float getReverbHighPass() const = 0;
    virtual float getRoomSize() const = 0;
    virtual float getDistance() const = 0;
    virtual float getDistanceScale() const = 0;
    virtual float getOcclusion() const = 0;
    virtual float getLfeGain() const = 0;
};

// In ParameterSet the setters shared with IReverbParameterSet have one overrider, so a write
// through either interface shows in both views.
class IMultichannelReverbParameterSet : public virtual IMultichannelReverbParameterView {
public:
    virtual void setReverbGain(float value, bool notify) = 0;
    virtual void setReverbLowPass(float value, bool notify) = 0;
    virtual void setReverbHighPass(float value, bool notify) = 0;
    virtual void setRoomSize(float value, bool notify) = 0;
    virtual void setDistance(float value, bool notify) = 0;
    virtual void setDistanceScale(float value, bool notify) = 0;
    virtual void setOcclusion(float value, bool notify) = 0;
    virtual void setLfeGain(float value, bool notify) = 0;
};

// The whole parameter model. Structural values have no getter: read them through a snapshot.
class IParameterSet : public virtual IInputParameterSet,
                      public virtual ISpatialParameterSetView,
                      public virtual IReverbParameterSet,
                      public virtual IMultichannelReverbParameterSet,
                      public virtual hpc::IParameterSet,
                      public virtual drywet::IParameterSet {
public:
    // The call carries no details of the change; a listener that needs the new state asks
    // createReloadParameterSet for it.
    class ReloadListener {
    public:
        virtual ~ReloadListener() = default;
        virtual void onReloadRequired() = 0;
    };

    // Immutable snapshot of the structural values.
    class IReloadParameterSet {
    public:
        virtual ~IReloadParameterSet() = default;
        // A combined answer and not the raw switch: ParameterSet also takes the room type into
        // account.
        virtual bool isReverbActive() const = 0;
        virtual bool areReflectionsActive() const = 0;
        virtual bool isPerformanceMode() const = 0;
        virtual bool isRealtimeAuralization() const = 0;
        virtual VirtualAcoustics::Type getRoomType() const = 0;
        // The format belongs to the snapshot, so the reference ends with it.
        virtual const IOutputFormat& getOutputFormat() const = 0;
        virtual int getSelection() const = 0;
        virtual hpc::CompensationFilters::PhaseResponseType getPhaseResponseType() const = 0;
    };

    // Notifications go through the pointer given here, so remove a listener before it is
    // destroyed.
    virtual void addReloadListener(ReloadListener* listener) = 0;
    virtual void removeReloadListener(ReloadListener* listener) = 0;
    virtual bool isBypassed() const = 0;
    virtual float getMasterGain() const = 0;
    // The caller owns the snapshot. Later writes do not reach it, so create a new one after a
    // change.
    virtual void createReloadParameterSet(std::unique_ptr<IReloadParameterSet>& out) const = 0;

    virtual void setSpareSwitch(bool value, bool notify) = 0;
    virtual void setAzimuth(float value, bool notify) = 0;
    virtual void setElevation(float value, bool notify) = 0;
    virtual void setDirectGain(float value, bool notify) = 0;
    virtual void setAzimuthScale(float value, bool notify) = 0;
    virtual void setStereoWidth(float value, bool notify) = 0;
    virtual void setDirectPathOcclusion(float value, bool notify) = 0;
    virtual void setReflectionsEnabled(bool value, bool notify) = 0;
    virtual void setReflectionGain(float value, bool notify) = 0;
    virtual void setReflectionLowPass(float value, bool notify) = 0;
    virtual void setReflectionHighPass(float value, bool notify) = 0;
    virtual void setRealtimeAuralization(bool value, bool notify) = 0;
    virtual void setTopWall(float value, bool notify) = 0;
    virtual void setBottomWall(float value, bool notify) = 0;
    virtual void setLeftWall(float value, bool notify) = 0;
    virtual void setRightWall(float value, bool notify) = 0;
    virtual void setFrontWall(float value, bool notify) = 0;
    virtual void setBackWall(float value, bool notify) = 0;
    virtual void setBypass(bool value, bool notify) = 0;
    virtual void setPerformanceMode(bool value, bool notify) = 0;
    virtual void setMasterGain(float value, bool notify) = 0;
    virtual void setOutputFormat(const OutputFormat& format, bool notify) = 0;
    virtual void setReverbEnabled(bool value, bool notify) = 0;
    virtual void setRoomType(VirtualAcoustics::Type value, bool notify) = 0;

    // Several views name the same member alike; one final overrider serves them all, and
    // these make unqualified calls through IParameterSet unambiguous.
    using IInputParameterSet::setDistance;
    using IInputParameterSet::setDistanceScale;
    using IInputParameterSet::setOcclusion;
    using IInputParameterSetView::getDistance;
    using IInputParameterSetView::getDistanceScale;
    using IInputParameterSetView::getOcclusion;
    using IReverbParameterSet::setReverbGain;
    using IReverbParameterSet::setReverbLowPass;
    using IReverbParameterSet::setReverbHighPass;
    using IReverbParameterSet::setRoomSize;
    using IReverbParameterView::getReverbGain;
    using IReverbParameterView::getReverbLowPass;
    using IReverbParameterView::getReverbHighPass;
    using IReverbParameterView::getRoomSize;
    using ISpatialParameterSetView::getLfeGain;
};

// The clarity amount, 0 to 100, kept outside the parameter set.
class IExtraParameterSet {
public:
    virtual ~IExtraParameterSet() = default;
    virtual float getClarity() const = 0;
    // Takes no notify flag: a change of clarity sends no reload request.
    virtual void setClarity(float value) = 0;
    // Converts the argument and not the stored amount: 50 gives 0.5 in the implementations in
    // ParameterSet.h.
    virtual float toFraction(float x) const = 0;
};

} // namespace halvox::velk
