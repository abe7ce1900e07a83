#pragma once

#include "plugin/CoordinateSynchronizer.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterIds.h"

#include "parameters/IParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/any.hpp>

#include <cstdint>

namespace halvox {

// Turns one host parameter change into exactly one write: a setter of the parameter set,
// the clarity holder or the coordinate synchroniser. Runs on whichever thread set the
// parameter, the audio thread included; takes no lock.
class ParameterDispatch {
public:
    ParameterDispatch(const ParameterIds& ids, int edition, const RoomDictionary& rooms, velk::IParameterSet& parameters,
                      boost::any& clarityHolder, CoordinateSynchronizer& synchronizer);

    // value in real units, as the value-tree state passes it. An identifier of no row, or a
    // value that is not finite, changes nothing.
    void dispatch(const juce::String& id, float value);

    // How many dispatches ran on the calling thread so far (see setParameterReachingDispatch).
    static std::uint64_t dispatchesOnThisThread();

private:
    void setRoomFromChoice(float value);

    const ParameterIds& ids;
    const int edition;
    const RoomDictionary& rooms;
    velk::IParameterSet& parameters;
    boost::any& clarityHolder;
    CoordinateSynchronizer& synchronizer;
};

// Sets the normalised value with setValueNotifyingHost, and makes sure the change reaches
// the listener (whose parameterChanged is expected to dispatch) even where the value-tree
// state skips it because the value did not change: loading a state or a program must end
// in exactly its values, whatever the instance held before.
void setParameterReachingDispatch(juce::RangedAudioParameter& parameter, float normalised,
                                  juce::AudioProcessorValueTreeState::Listener& listener);

} // namespace halvox
