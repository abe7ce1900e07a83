#pragma once

#include "editor/kit/FloatValue.h"
#include "editor/kit/Markers.h"
#include "editor/menus/ClarityPresenter.h"
#include "editor/menus/OutputFormatPresenter.h"
#include "editor/pad/XYPad.h"
#include "editor/panel/HalvoxKorvoControl.h"
#include "editor/scaling/ConstrainedResizeComponentPresenter.h"
#include "editor/scaling/PersistentPropertySet.h"
#include "editor/scaling/ScreenSizeChangeNotifier.h"
#include "plugin/HalvoxAudioProcessorBase.h"

#include "parameters/IParameterSet.h"
#include "parameters/StereoSpatialParameterSetView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/any.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace halvox {
class IBoolValue;
}

namespace halvox::korvo {

// The Korvo window. It owns the control panel and ties every control to the processor:
// sliders through their presenters, toggles, the room menu and the XY pad through its own
// listeners (inside change gestures), the output format and the clarity control through
// the menus' presenters. Processor-side changes come back through two atomic flags that
// a 30 Hz timer reads; everything else runs on the message thread. Final: it registers with
// the processor in its constructor body and leaves in its destructor body while the processor
// calls its listeners from any thread, so no subclass may be called half made or half gone.
class AudioProcessorEditorKorvo final : public juce::AudioProcessorEditor,
                                  public juce::Timer,
                                  public XYPad::Listener,
                                  public HalvoxAudioProcessorBase::ProcessorListener,
                                  public juce::ComboBox::Listener,
                                  public juce::Button::Listener,
                                  public IConstrainedResizeComponent {
public:
    static constexpr int baseWidth = 960;
    static constexpr int baseHeight = 444;

    // The clarity holder must hold a velk::ExtraParameterSet, else boost::bad_any_cast.
    AudioProcessorEditorKorvo(HalvoxAudioProcessorBase& processor, juce::AudioProcessorValueTreeState& state,
                              velk::IParameterSet* parameters, boost::any* clarityHolder, IBoolValue* engineReady,
                              IPersistentPropertySet* properties);
    ~AudioProcessorEditorKorvo() override;

    // juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;

    // juce::AudioProcessorEditor
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    int getControlParameterIndex(juce::Component& component) override;

    void timerCallback() override;

    // XYPad::Listener
    void xyPadValueChanged(XYPad* pad, bool x, bool y, bool z) override;
    void xyPadDragStarted(XYPad* pad, bool x, bool y, bool z) override;
    void xyPadDragEnded(XYPad* pad, bool x, bool y, bool z) override;
    void xyPadViewChanged(XYPad* pad) override;
    void xyPadDoubleClicked(XYPad* pad) override;

    // HalvoxAudioProcessorBase::ProcessorListener; any thread, only raise flags.
    void refreshRequested(const juce::String& parameterId) override;
    void stateLoaded() override;

    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    // IConstrainedResizeComponent
    void setFixedAspectRatio(float widthOverHeight) override;
    void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    void setSize(int width, int height) override;
    void addListener(IConstrainedResizeComponent::Listener* listener) override;
    void removeListener(IConstrainedResizeComponent::Listener* listener) override;

    HalvoxKorvoControl& getPanel() { return panel; }
    float getEditorScale() const { return editorScale.get(); }
    bool isRefreshPending() const { return refreshFlag.load() != 0; }

    // Writes every control from the processor side without notifying anybody.
    void refreshFromProcessor();

private:
    struct SliderBinding {
        ISliderPresenter* presenter;
        juce::String parameterId;
    };
    struct ToggleBinding {
        juce::Button* button;
        std::function<void(bool, juce::Colour)> highlight;
        juce::String parameterId;
    };

    void bindSliderToParameter(juce::AudioProcessorValueTreeState& state, ISliderPresenter& presenter,
                               const juce::String& parameterId);
    void setParameterInGesture(const juce::String& parameterId, float normalised);
    void setParameter(const juce::String& parameterId, float value);
    void setPolarMode(bool polar);
    void enableWalls(bool enabled);
    void enableReverbControls(bool enabled);
    void enableReflectionControls(bool enabled);
    juce::String axisParameterId(int axis) const;
    // f(parameter, axis) for the parameters of the flagged axes, X first.
    void forFlaggedAxes(bool x, bool y, bool z, const std::function<void(juce::RangedAudioParameter&, int)>& f);
    // Every gesture the window begins goes through these, so that the ones still open when the
    // window closes (a drag under way) can be ended there instead of staying open in the host.
    void beginGesture(juce::RangedAudioParameter& parameter);
    void endGesture(juce::RangedAudioParameter& parameter);
    Highlightable<juce::Label>* padLabel(int axis);
    juce::String parameterIdOf(juce::Component& component);

    HalvoxAudioProcessorBase& halvoxProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    velk::IParameterSet* parameters;
    // Attached before the scaled corner is made: a later setConstrainer would make JUCE
    // replace that corner with its own. Only its limits and aspect change afterwards.
    juce::ComponentBoundsConstrainer boundsConstrainer;
    velk::StereoSpatialParameterSetView leftView;
    velk::StereoSpatialParameterSetView rightView;
    velk::IExtraParameterSet* clarityHolder;
    FloatValue editorScale;
    HalvoxKorvoControl panel;
    ScreenSizeChangeNotifier screenSizeNotifier;
    std::atomic<std::uint8_t> refreshFlag{1};
    std::atomic<std::uint8_t> xyStateFlag{1};
    OutputFormatPresenter outputFormatPresenter;
    ClarityPresenter clarityPresenter;
    std::vector<std::unique_ptr<IPresenter>> scalePresenters;
    std::unique_ptr<IPresenter> resizePresenter;
    std::unique_ptr<ISynchronizer> uiScaleSynchronizer;
    std::vector<IConstrainedResizeComponent::Listener*> resizeListeners;

    std::vector<SliderBinding> sliderBindings;
    std::vector<ToggleBinding> toggleBindings;
    std::vector<juce::RangedAudioParameter*> openGestures; // one entry per gesture begun and not ended
};

} // namespace halvox::korvo
