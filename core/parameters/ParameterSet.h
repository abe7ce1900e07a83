/*
 * Stores the parameter model as one Parameter object per value and answers the views from them.
 * Getters read the stored value, apart from the fixed rotation matrix, and setters pass the value
 * and the notify flag on. ParameterSet also listens to structural parameters of its own: their
 * callbacks lead to notifyReload, and whoever reacts takes a snapshot through
 * createReloadParameterSet. The two value pairs that share getter names live in separate base
 * classes. The clarity amount is held outside this machinery, in an atomic or a plain float, and
 * sends no notifications.
 */
#pragma once

#include "parameters/IParameterSet.h"
#include "templates/ListenerList.h"
#include "templates/Parameter.h"

#include <atomic>

namespace halvox::velk {

namespace detail {
// hpc and drywet both name getFirstValue/getSecondValue; each gets its own overrider here.
class HpcParameters : public virtual hpc::IParameterSet {
public:
    bool getSwitch() const override { return hpcSwitch.get(); }
    float getFirstValue() const override { return hpcFirst.get(); }
    float getSecondValue() const override { return hpcSecond.get(); }
    void setSwitch(bool v, bool n) override { hpcSwitch.set(v, n); }
    // ParameterSet does not repeat these overriders: the pure virtuals it inherits through
    // IParameterSet belong to the same shared virtual base, so the ones here fill them.
    void setFirstValue(float v, bool n) override { hpcFirst.set(v, n); }
    void setSecondValue(float v, bool n) override { hpcSecond.set(v, n); }

protected:
    tamb::Parameter<bool> hpcSwitch{false};
    tamb::Parameter<float> hpcFirst{0.0f};
    tamb::Parameter<float> hpcSecond{0.0f};
};

// An override of getFirstValue in ParameterSet would replace the version here and the one in
// HpcParameters at once, and the two pairs would then share a value.
class DryWetParameters : public virtual drywet::IParameterSet {
public:
    float getFirstValue() const override { return dryWetFirst.get(); }
    float getSecondValue() const override { return dryWetSecond.get(); }
    void setFirstValue(float v, bool n) override { dryWetFirst.set(v, n); }
    void setSecondValue(float v, bool n) override { dryWetSecond.set(v, n); }

protected:
    tamb::Parameter<float> dryWetFirst{1.0f};
    tamb::Parameter<float> dryWetSecond{0.0f};
};
} // namespace detail

// Joins the model interface with one listener base per value type. The bases are distinct template
// types, so each brings its own onValueChanged overload, told apart by the parameter type.
class IParameterSetListener : public virtual IParameterSet,
                              public tamb::IParameter<bool>::Listener,
                              public tamb::IParameter<int>::Listener,
                              public tamb::IParameter<IOutputFormat::Format>::Listener,
                              public tamb::IParameter<VirtualAcoustics::Type>::Listener,
                              public tamb::IParameter<hpc::CompensationFilters::PhaseResponseType>::Listener {
};

// The three bases meet in the virtual interfaces, so what the two detail classes implement also
// satisfies IParameterSet. Without virtual inheritance those pure virtuals would remain open and
// the class could not be instantiated.
class ParameterSet : public IParameterSetListener, public detail::HpcParameters, public detail::DryWetParameters {
public:
    // Holds copies of the structural values, so a rebuild can work from it while the live
    // parameters go on changing.
    class ReloadParameterSet : public IReloadParameterSet {
    public:
        // The compiler does not notice two swapped bools, so keep the order in step with
        // createReloadParameterSet. outputFormat must not be null, as getOutputFormat dereferences
        // it without a test.
        ReloadParameterSet(bool reverbOn, bool reflectionsOn, bool realtimeAuralization, bool performanceMode,
                           VirtualAcoustics::Type roomType, std::unique_ptr<OutputFormat> outputFormat, int selection,
                           hpc::CompensationFilters::PhaseResponseType phaseResponseType);

        // Worked out from the switch and the room type at each call; the raw switch is not
        // exposed.
        bool isReverbActive() const override;
        bool areReflectionsActive() const override;
        bool isPerformanceMode() const override { return performanceMode; }
        bool isRealtimeAuralization() const override { return realtimeAuralization; }
        VirtualAcoustics::Type getRoomType() const override { return roomType; }
        const IOutputFormat& getOutputFormat() const override { return *outputFormat; }
        int getSelection() const override { return selection; }
        hpc::CompensationFilters::PhaseResponseType getPhaseResponseType() const override { return phaseResponseType; }

    private:
        // Const members rule out assignment and fix the values at construction, so a reader gets
        // the same answers for as long as it holds the snapshot.
        const bool reverbOn, reflectionsOn, realtimeAuralization, performanceMode;
        const VirtualAcoustics::Type roomType;
        const std::unique_ptr<OutputFormat> outputFormat;
        const int selection;
        const hpc::CompensationFilters::PhaseResponseType phaseResponseType;
    };

    ParameterSet();
    ~ParameterSet() override = default;
    // The parameters have this object registered as their listener, and a copy would need
    // registrations of its own.
    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;

    // Views
    float getDistance() const override { return distance.get(); }
    // One overrider answers the input, spatial and both reverb views; getDistance and getOcclusion
    // work the same way.
    float getDistanceScale() const override { return distanceScale.get(); }
    float getOcclusion() const override { return occlusion.get(); }
    bool isBassBoostEnabled() const override { return bassBoost.get(); }
    float getAzimuth() const override { return azimuth.get(); }
    float getElevation() const override { return elevation.get(); }
    float getDirectGain() const override { return directGain.get(); }
    float getDirectPathOcclusion() const override { return directPathOcclusion.get(); }
    float getReflectionLowPass() const override { return reflectionLowPass.get(); }
    float getReflectionHighPass() const override { return reflectionHighPass.get(); }
    // Always the identity: no rotation is stored here and no setter exists.
    RotationMatrix getRotationMatrix() const override { return RotationMatrix::identity(); }
    float getAzimuthScale() const override { return azimuthScale.get(); }
    float getStereoWidth() const override { return stereoWidth.get(); }
    float getLfeGain() const override { return lfeGain.get(); }
    float getReflectionGain() const override { return reflectionGain.get(); }
    float getTopWall() const override { return topWall.get(); }
    float getBottomWall() const override { return bottomWall.get(); }
    float getLeftWall() const override { return leftWall.get(); }
    float getRightWall() const override { return rightWall.get(); }
    float getFrontWall() const override { return frontWall.get(); }
    float getBackWall() const override { return backWall.get(); }
    float getReverbGain() const override { return reverbGain.get(); }
    float getReverbLowPass() const override { return reverbLowPass.get(); }
    float getReverbHighPass() const override { return reverbHighPass.get(); }
    float getRoomSize() const override { return roomSize.get(); }
    // Read live and not part of the snapshot, so bypass switches without a reload.
    bool isBypassed() const override { return bypass.get(); }
    float getMasterGain() const override { return masterGain.get(); }

    // Write interfaces
    void setDistance(float v, bool n) override { distance.set(v, n); }
    void setDistanceScale(float v, bool n) override { distanceScale.set(v, n); }
    // Writes through the input, reverb and multichannel reverb interfaces all end here, so the
    // last write counts for every view.
    void setOcclusion(float v, bool n) override { occlusion.set(v, n); }
    void setBassBoostEnabled(bool v, bool n) override { bassBoost.set(v, n); }
    void setReverbGain(float v, bool n) override { reverbGain.set(v, n); }
    void setReverbLowPass(float v, bool n) override { reverbLowPass.set(v, n); }
    void setReverbHighPass(float v, bool n) override { reverbHighPass.set(v, n); }
    void setRoomSize(float v, bool n) override { roomSize.set(v, n); }
    void setLfeGain(float v, bool n) override { lfeGain.set(v, n); }
    // Has no live getter; the value comes back through getSelection of the next snapshot.
    void setSelection(int v, bool n) override { hpcSelection.set(v, n); }
    void setPhaseResponseType(hpc::CompensationFilters::PhaseResponseType v, bool n) override { phaseResponseType.set(v, n); }
    void setSpareSwitch(bool v, bool n) override { spareSwitch.set(v, n); }
    void setAzimuth(float v, bool n) override { azimuth.set(v, n); }
    void setElevation(float v, bool n) override { elevation.set(v, n); }
    void setDirectGain(float v, bool n) override { directGain.set(v, n); }
    void setAzimuthScale(float v, bool n) override { azimuthScale.set(v, n); }
    void setStereoWidth(float v, bool n) override { stereoWidth.set(v, n); }
    void setDirectPathOcclusion(float v, bool n) override { directPathOcclusion.set(v, n); }
    // The snapshot can still report reflections as inactive after this sets true, namely while the
    // room type is DirectSignal.
    void setReflectionsEnabled(bool v, bool n) override { reflectionsOn.set(v, n); }
    void setReflectionGain(float v, bool n) override { reflectionGain.set(v, n); }
    void setReflectionLowPass(float v, bool n) override { reflectionLowPass.set(v, n); }
    void setReflectionHighPass(float v, bool n) override { reflectionHighPass.set(v, n); }
    void setRealtimeAuralization(bool v, bool n) override { realtimeAuralization.set(v, n); }
    void setTopWall(float v, bool n) override { topWall.set(v, n); }
    void setBottomWall(float v, bool n) override { bottomWall.set(v, n); }
    void setLeftWall(float v, bool n) override { leftWall.set(v, n); }
    void setRightWall(float v, bool n) override { rightWall.set(v, n); }
    void setFrontWall(float v, bool n) override { frontWall.set(v, n); }
    void setBackWall(float v, bool n) override { backWall.set(v, n); }
    void setBypass(bool v, bool n) override { bypass.set(v, n); }
    void setPerformanceMode(bool v, bool n) override { performanceMode.set(v, n); }
    void setMasterGain(float v, bool n) override { masterGain.set(v, n); }
    // Keeps just the id; the OutputFormat object is not needed after the call.
    void setOutputFormat(const OutputFormat& f, bool n) override { outputFormat.set(f.getFormat(), n); }
    void setReverbEnabled(bool v, bool n) override { reverbOn.set(v, n); }
    // Can turn reverb and reflections on or off in the next snapshot even though their own
    // switches stay as they were.
    void setRoomType(VirtualAcoustics::Type v, bool n) override { roomType.set(v, n); }

    void addReloadListener(ReloadListener* l) override { reloadListeners.add(l); }
    void removeReloadListener(ReloadListener* l) override { reloadListeners.remove(l); }
    void createReloadParameterSet(std::unique_ptr<IReloadParameterSet>& out) const override;

    // Parameter listeners: any structural change asks for a reload.
    void onValueChanged(tamb::IParameter<bool>&) override { notifyReload(); }
    // The changed parameter is ignored in these overloads: a listener learns that something
    // changed, not what.
    void onValueChanged(tamb::IParameter<int>&) override { notifyReload(); }
    void onValueChanged(tamb::IParameter<IOutputFormat::Format>&) override { notifyReload(); }
    void onValueChanged(tamb::IParameter<VirtualAcoustics::Type>&) override { notifyReload(); }
    void onValueChanged(tamb::IParameter<hpc::CompensationFilters::PhaseResponseType>&) override { notifyReload(); }

private:
    void notifyReload();

    tamb::Parameter<bool> spareSwitch{false};                 // 0
    tamb::Parameter<float> unused1{0.0f};                     // 1
    tamb::Parameter<float> unused2{0.0f};                     // 2
    tamb::Parameter<float> unused3{3.0f};                     // 3
    tamb::Parameter<float> azimuth{0.0f};                     // 4
    tamb::Parameter<float> elevation{0.0f};                   // 5
    // With the scale of 1 below, the effective distance is 3, for which the air filter uses a
    // low-pass of 17300 Hz and a high-pass of 23 Hz.
    tamb::Parameter<float> distance{3.0f};                    // 6
    tamb::Parameter<float> lfeGain{-96.0f};                   // 7
    tamb::Parameter<float> directGain{0.0f};                  // 8
    tamb::Parameter<float> azimuthScale{1.0f};                // 9
    tamb::Parameter<float> distanceScale{1.0f};               // 10
    // At exactly 0 the input chain skips its occlusion filters.
    tamb::Parameter<float> occlusion{0.0f};                   // 11
    tamb::Parameter<float> directPathOcclusion{0.0f};         // 12
    tamb::Parameter<VirtualAcoustics::Type> roomType{VirtualAcoustics::MediumRecordingHall}; // 13
    tamb::Parameter<float> roomSize{100.0f};                  // 14
    tamb::Parameter<bool> reverbOn{true};                     // 15
    tamb::Parameter<float> reverbGain{0.0f};                  // 16
    tamb::Parameter<float> reverbLowPass{20000.0f};           // 17
    tamb::Parameter<float> reverbHighPass{20.0f};             // 18
    tamb::Parameter<bool> reflectionsOn{true};                // 19
    tamb::Parameter<float> reflectionGain{0.0f};              // 20
    tamb::Parameter<float> reflectionLowPass{20000.0f};       // 21
    tamb::Parameter<float> reflectionHighPass{20.0f};         // 22
    tamb::Parameter<bool> realtimeAuralization{false};        // 23
    tamb::Parameter<float> topWall{5.5f};                     // 24
    tamb::Parameter<float> bottomWall{1.8f};                  // 25
    tamb::Parameter<float> leftWall{11.0f};                   // 26
    tamb::Parameter<float> rightWall{10.5f};                  // 27
    tamb::Parameter<float> frontWall{8.5f};                   // 28
    tamb::Parameter<float> backWall{8.0f};                    // 29
    tamb::Parameter<bool> bypass{false};                      // 30
    // Off at the start: an input chain built as binaural then applies its low-shelf cut, while on
    // other chains no shelf is wanted.
    tamb::Parameter<bool> bassBoost{false};                   // 31
    tamb::Parameter<bool> performanceMode{false};             // 32
    tamb::Parameter<float> stereoWidth{60.0f};                // 33
    tamb::Parameter<float> masterGain{0.0f};                  // 34
    tamb::Parameter<float> unused35{1.0f};                    // 35
    tamb::Parameter<int> hpcSelection{1};                     // 36
    tamb::Parameter<hpc::CompensationFilters::PhaseResponseType> phaseResponseType{
        hpc::CompensationFilters::Minimum};                   // 37
    // 38-40 in HpcParameters, 41-42 in DryWetParameters.
    tamb::Parameter<IOutputFormat::Format> outputFormat{IOutputFormat::Binaural}; // 43

    tamb::GuardedListenerList<ReloadListener> reloadListeners;
};

// The clarity amount as one atomic float.
class ExtraParameterSet : public IExtraParameterSet {
public:
    // Takes the starting amount from any implementation through its virtual getter, for example
    // from a ClarityValue.
    explicit ExtraParameterSet(const IExtraParameterSet& other) : clarity(other.getClarity()) {}
    // Copying takes the same path (the atomic member alone would make the type uncopyable,
    // and type-erased holders need copies).
    ExtraParameterSet(const ExtraParameterSet& other) : ExtraParameterSet(static_cast<const IExtraParameterSet&>(other)) {}
    // Written out because std::atomic has no copy assignment. Reading other and writing here are
    // two separate atomic steps, so a change to other in between is not picked up.
    ExtraParameterSet& operator=(const ExtraParameterSet& other)
    {
        setClarity(other.getClarity());
        return *this;
    }
    // The load and the exchange below use the default sequentially consistent order, so one thread
    // can set the amount while another reads it without further locking.
    float getClarity() const override { return clarity.load(); }
    // The old value that exchange returns is dropped, so this acts as an atomic store. The value
    // is stored as given, and keeping it within 0 to 100 is up to the caller.
    void setClarity(float value) override { clarity.exchange(value); }
    float toFraction(float x) const override { return x / 100.0f; }

private:
    std::atomic<float> clarity{0.0f};
};

// A value-only IExtraParameterSet, e.g. to seed the first ExtraParameterSet with 0.
class ClarityValue : public IExtraParameterSet {
public:
    // Holds a plain float, so a write in one thread during a read in another would be a data race;
    // ExtraParameterSet is the one to share between threads.
    explicit ClarityValue(float v = 0.0f) : value(v) {}
    float getClarity() const override { return value; }
    void setClarity(float v) override { value = v; }
    float toFraction(float x) const override { return x / 100.0f; }

private:
    float value;
};

} // namespace halvox::velk
