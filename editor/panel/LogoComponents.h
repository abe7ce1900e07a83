#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvox::dynamic {

// A drawing shown stretched over the component at 80 % opacity.
class DrawableLogoComponent : public juce::Component {
public:
    explicit DrawableLogoComponent(std::unique_ptr<juce::Drawable> drawing);
    void paint(juce::Graphics& g) override;

    bool hasDrawing() const { return drawing != nullptr; }

private:
    std::unique_ptr<juce::Drawable> drawing;
};

// The maker's logo from the embedded drawing.
class OrlemLogo : public DrawableLogoComponent {
public:
    OrlemLogo();
};

} // namespace halvox::dynamic
