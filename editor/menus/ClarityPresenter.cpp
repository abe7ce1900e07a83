#include "editor/menus/ClarityPresenter.h"

namespace halvox {

ClarityPresenter::ClarityPresenter(velk::IParameterSet& p, ISliderPresenter& c) : parameters(&p), clarity(&c)
{
    parameters->addReloadListener(this);
    apply();
    startTimerHz(30);
}

ClarityPresenter::~ClarityPresenter()
{
    stopTimer();
    parameters->removeReloadListener(this);
}

void ClarityPresenter::onReloadRequired()
{
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        pending.store(false);
        apply();
    } else {
        pending.store(true);
    }
}

void ClarityPresenter::applyPending()
{
    if (pending.exchange(false))
        apply();
}

void ClarityPresenter::apply()
{
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameters->createReloadParameterSet(snapshot);
    clarity->setEnabled(snapshot->getOutputFormat().isBinaural());
}

} // namespace halvox
