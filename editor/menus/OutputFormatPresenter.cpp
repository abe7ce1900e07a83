#include "editor/menus/OutputFormatPresenter.h"

#include "editor/menus/OutputFormatMenu.h"
#include "plugin/OutputFormatMapping.h"

#include "formats/OutputFormat.h"

#include <algorithm>

namespace halvox::korvo {

OutputFormatPresenter::OutputFormatPresenter(juce::ComboBox& c, ISliderPresenter& l, HalvoxAudioProcessorBase& p,
                                             velk::IParameterSet& s)
    : combo(&c),
      lfe(&l),
      processor(&p),
      parameters(&s),
      formatUpdater([this] { showCurrentFormat(); }),
      channelsUpdater([this] { updateItemAvailability(); })
{
    // The items must exist first: the next two calls select one by id and loop over them.
    fillOutputFormatMenu(*combo);
    showCurrentFormat();
    updateItemAvailability();
    processor->addIOListener(this);
    combo->addListener(this);
}

OutputFormatPresenter::~OutputFormatPresenter()
{
    // Both sources are silenced before the updaters are destroyed, whose destructors drop a run
    // still pending.
    combo->removeListener(this);
    processor->removeIOListener(this);
}

namespace {

// At once on the message thread, else there later. The thread is told without JUCE's own
// check, which locks a mutex.
void runOnMessageThread(AsyncUpdater& updater, const MessageThreadId& messageThread)
{
    if (messageThread.isCurrentThread()) {
        updater.cancelPendingUpdate();
        updater.handleAsyncUpdate();
    } else {
        updater.triggerAsyncUpdate();
    }
}

} // namespace

void OutputFormatPresenter::channelsChanged() { runOnMessageThread(channelsUpdater, messageThread); }
void OutputFormatPresenter::outputFormatChanged() { runOnMessageThread(formatUpdater, messageThread); }

void OutputFormatPresenter::comboBoxChanged(juce::ComboBox* box)
{
    if (box != combo)
        return;
    const int generic = combo->getSelectedId();
    if (generic == 0)
        return; // nothing selected: nothing to write
    const velk::OutputFormat format(std::int32_t(toHostOutputFormat(generic)));
    parameters->setOutputFormat(format, true);
    lfe->setEnabled(format.hasLfe());
}

void OutputFormatPresenter::showCurrentFormat()
{
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameters->createReloadParameterSet(snapshot);
    const auto& format = snapshot->getOutputFormat();
    // The menu lists generic formats only, so the stored host format is mapped back to its generic
    // id. Without dontSendNotification, showing a format would write it back through
    // comboBoxChanged.
    combo->setSelectedId(fromHostOutputFormat(format.getFormat()), juce::dontSendNotification);
    lfe->setEnabled(format.hasLfe());
}

void OutputFormatPresenter::updateItemAvailability()
{
    // Clamped before the cast, as a negative count would turn into a huge unsigned number and
    // enable every item.
    const auto outputs = std::uint64_t(std::max(0, processor->getTotalNumOutputChannels()));
    for (int i = 0; i < combo->getNumItems(); ++i) {
        const int id = combo->getItemId(i);
        // With 2 outputs, a format of 16 channels is greyed out.
        combo->setItemEnabled(id, velk::OutputFormat(std::int32_t(id)).numChannels() <= outputs);
    }
}

} // namespace halvox::korvo
