/*
 * Builds the logo from SVG text embedded in the binary and paints it stretched to the component's
 * bounds, ignoring the drawing's own proportions.
 */
#include "editor/panel/LogoComponents.h"

#include "BinaryData.h"

namespace halvox::dynamic {

namespace {

std::unique_ptr<juce::Drawable> logoDrawing()
{
    const auto xml = juce::parseXML(juce::String::fromUTF8(BinaryData::olLogoHeader_svg,
                                                           BinaryData::olLogoHeader_svgSize));
    // Malformed XML gives a null drawing, which the component accepts and paint checks for.
    return xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
}

} // namespace

DrawableLogoComponent::DrawableLogoComponent(std::unique_ptr<juce::Drawable> d) : drawing(std::move(d))
{
}

void DrawableLogoComponent::paint(juce::Graphics& g)
{
    if (drawing != nullptr)
        drawing->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 0.8f);
}

OrlemLogo::OrlemLogo() : DrawableLogoComponent(logoDrawing()) {}

} // namespace halvox::dynamic
