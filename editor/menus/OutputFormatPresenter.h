#pragma once

#include "editor/kit/MessageThreadId.h"
#include "editor/menus/AsyncUpdater.h"
#include "editor/panel/ISliderPresenter.h"
#include "plugin/HalvoxAudioProcessorBase.h"

#include "parameters/IParameterSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::korvo {

// Fills the output combo, writes the chosen format into the parameter set (the output
// format is no host parameter), greys out formats that need more output channels than
// the host gives, shows the format after a state load and enables the LFE control only
// for formats with an LFE channel. The combo is touched on the message thread only.
class OutputFormatPresenter : public HalvoxAudioProcessorBase::IOListener, public juce::ComboBox::Listener {
public:
    OutputFormatPresenter(juce::ComboBox& combo, ISliderPresenter& lfe, HalvoxAudioProcessorBase& processor,
                          velk::IParameterSet& parameters);
    ~OutputFormatPresenter() override;

    OutputFormatPresenter(const OutputFormatPresenter&) = delete;
    OutputFormatPresenter& operator=(const OutputFormatPresenter&) = delete;

    // Any thread.
    void channelsChanged() override;
    void outputFormatChanged() override;

    void comboBoxChanged(juce::ComboBox* box) override;

    // Message thread.
    void showCurrentFormat();
    void updateItemAvailability();

private:
    juce::ComboBox* combo;
    ISliderPresenter* lfe;
    HalvoxAudioProcessorBase* processor;
    velk::IParameterSet* parameters;
    AsyncUpdater formatUpdater;
    AsyncUpdater channelsUpdater;
    const MessageThreadId messageThread; // the window makes the presenter on the message thread
};

} // namespace halvox::korvo
