/*
 * Subscribes a view to a scale value, pushes the current scale, and unsubscribes at destruction.
 */
#include "editor/scaling/ScalePresenter.h"

namespace halvox {

ScalePresenter::ScalePresenter(IScaleComponent& v, IFloatValue& val) : view(v), value(val)
{
    value.addListener(this);
    view.setScale(value.get());
}

ScalePresenter::~ScalePresenter() { value.removeListener(this); }

} // namespace halvox
