#pragma once

// How well a text reads on what it is drawn on: the contrast ratio of the Web Content
// Accessibility Guidelines, (L1 + 0.05) / (L2 + 0.05) with L the relative luminance of the
// lighter and the darker colour; 4.5 is the usual minimum for text.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>

namespace halvox::test {

inline constexpr double minimumTextContrast = 4.5;

// Relative luminance of an opaque sRGB colour.
inline double relativeLuminance(juce::Colour c)
{
    const auto linear = [](juce::uint8 v) {
        const double s = double(v) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
}

inline double contrastRatio(juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top`, with its alpha, composited over the opaque `bottom`.
inline juce::Colour over(juce::Colour top, juce::Colour bottom) { return bottom.overlaidWith(top); }

inline bool nearlySame(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A text as it came out of the renderer: the colour most pixels of the area have (what the
// text is drawn on) and the pixel that stands out most from it (the core of a stroke, which
// a rendering at a few times the size covers fully).
struct RenderedText {
    juce::Colour background, text;
    double ratio() const { return contrastRatio(background, text); }
};

inline RenderedText measureText(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).withAlpha(juce::uint8(255)).getARGB()];
    RenderedText out;
    if (counts.empty())
        return out;
    out.background = juce::Colour(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                      return a.second < b.second;
                                  })->first);
    double best = 0.0;
    for (const auto& [argb, n] : counts) {
        const double r = contrastRatio(juce::Colour(argb), out.background);
        if (r > best) {
            best = r;
            out.text = juce::Colour(argb);
        }
    }
    return out;
}

} // namespace halvox::test

namespace juce {
// Test failures name the colour.
inline void PrintTo(const Colour& c, std::ostream* os) { *os << "#" << c.toDisplayString(c.getAlpha() != 255); }
} // namespace juce
