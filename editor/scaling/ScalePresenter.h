#pragma once

#include "editor/kit/FloatValue.h"
#include "editor/kit/Markers.h"

namespace halvox {

class IScaleComponent {
public:
    virtual ~IScaleComponent() = default;
    virtual void setScale(float scale) = 0;
};

// Passes the scale to a scalable view, at once and on every change.
class ScalePresenter : public IPresenter, private IFloatValue::Listener {
public:
    ScalePresenter(IScaleComponent& view, IFloatValue& value);
    ~ScalePresenter() override;

private:
    void valueChanged(float scale) override { view.setScale(scale); }

    IScaleComponent& view;
    IFloatValue& value;
};

} // namespace halvox
