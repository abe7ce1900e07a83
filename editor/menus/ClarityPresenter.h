#pragma once

#include "editor/kit/DeferredUpdate.h"
#include "editor/panel/ISliderPresenter.h"

#include "parameters/IParameterSet.h"

namespace halvox {

// Enables the clarity control only while the output format is binaural. Structural
// changes arrive on any thread, the audio thread included (a host automating the room or
// a switch there): off the message thread the notification only raises a flag, which a
// timer on the message thread reads, so that thread never locks or allocates here.
class ClarityPresenter : public velk::IParameterSet::ReloadListener {
public:
    ClarityPresenter(velk::IParameterSet& parameters, ISliderPresenter& clarity);
    ~ClarityPresenter() override;

    ClarityPresenter(const ClarityPresenter&) = delete;
    ClarityPresenter& operator=(const ClarityPresenter&) = delete;

    void onReloadRequired() override;

    // The timer's work, callable directly.
    void applyPending() { deferred.applyPending(); }

private:
    void apply();

    velk::IParameterSet* parameters;
    ISliderPresenter* clarity;
    DeferredUpdate deferred{[this] { apply(); }, 1000 / 30};
};

} // namespace halvox
