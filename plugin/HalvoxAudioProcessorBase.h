#pragma once

#include "plugin/ParameterIds.h"
#include "plugin/XYPadState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvox {

class CoordinateSynchronizer;

// What the editor may ask of and hear from the processor.
class HalvoxAudioProcessorBase : public juce::AudioProcessor {
public:
    // The editor. Callbacks may come on any thread, the audio thread included.
    class ProcessorListener {
    public:
        virtual ~ProcessorListener() = default;
        virtual void refreshRequested(const juce::String& parameterId) = 0;
        virtual void stateLoaded() = 0;
    };

    // The output-format presenter.
    class IOListener {
    public:
        virtual ~IOListener() = default;
        virtual void channelsChanged() = 0;
        virtual void outputFormatChanged() = 0;
    };

    using juce::AudioProcessor::AudioProcessor;

    virtual const ParameterIds& getParameterIds() const = 0;
    virtual void addProcessorListener(ProcessorListener* listener) = 0;
    virtual void removeProcessorListener(ProcessorListener* listener) = 0;
    virtual void addIOListener(IOListener* listener) = 0;
    virtual void removeIOListener(IOListener* listener) = 0;
    virtual bool isSignalPresent() const = 0;
    virtual bool isHeadRotationActive() const = 0;
    virtual void setEngineEnabled(bool enabled) = 0;
    virtual XYPadState getXYPadState() const = 0;
    virtual void setXYPadState(XYPadState state) = 0;
    virtual CoordinateSynchronizer& getCoordinateSynchronizer() = 0;

    // The buses a new processor of the edition starts with: stereo in; out third-order
    // Ambisonics (first order for Tesso), or stereo for hosts that want it.
    static BusesProperties createBusesProperties(int edition);
};

} // namespace halvox
