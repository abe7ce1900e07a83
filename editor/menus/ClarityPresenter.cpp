/*
 * Keeps a slider's enabled state in step with the output format: a reload notice only marks the
 * deferred update, and apply then reads a fresh snapshot.
 */
#include "editor/menus/ClarityPresenter.h"

namespace halvox {

ClarityPresenter::ClarityPresenter(velk::IParameterSet& p, ISliderPresenter& c) : parameters(&p), clarity(&c)
{
    parameters->addReloadListener(this);
    // Sets the initial state without waiting for a first notice.
    apply();
}

ClarityPresenter::~ClarityPresenter() { parameters->removeReloadListener(this); }

void ClarityPresenter::onReloadRequired() { deferred.notify(); }

void ClarityPresenter::apply()
{
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameters->createReloadParameterSet(snapshot);
    clarity->setEnabled(snapshot->getOutputFormat().isBinaural());
}

} // namespace halvox
