// The lights images must fit the way the knobs and sliders mask them: a knob keeps every pixel
// in the gap below its sweep whatever its value, so anything drawn there would always glow, and
// an arc that does not reach both ends of the sweep would leave values unlit.
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

struct Lights
{
    const char* name;
    const char* data;
    int size;
    double startDegrees;  // clockwise from the top
    double endDegrees;
};

#define HVX_LIGHTS(var, a0, a1) Lights{#var, BinaryData::var, BinaryData::var##Size, a0, a1}

const Lights knobLights[] = {
    HVX_LIGHTS(knobA_lights_png, 220.0, 493.0),
    HVX_LIGHTS(knobB_lights_png, 225.0, 495.0),
    HVX_LIGHTS(knobC_lights_png, 220.0, 493.0),
    HVX_LIGHTS(knobCentered_lights_png, 225.0, 495.0),
};

// A pixel's angle clockwise from the top, in [0, 360), about the image centre as the knobs take it.
double pixelDegrees(int i, int j, int w, int h)
{
    const double dx = i - w / 2, dy = h / 2 - j;
    double a = std::atan2(dx, dy) * 180.0 / pi;
    return a < 0 ? a + 360.0 : a;
}

juce::Image decode(const Lights& l)
{
    return juce::ImageFileFormat::loadFrom(l.data, static_cast<size_t>(l.size));
}
} // namespace

TEST(LightsGeometry, NothingIsDrawnInTheGapBelowTheSweep)
{
    for (const auto& l : knobLights)
    {
        SCOPED_TRACE(l.name);
        const auto image = decode(l);
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        // The gap runs from the sweep's end (past 360) round to its start.
        const double gapFrom = l.endDegrees - 360.0, gapTo = l.startDegrees;
        int drawn = 0;
        for (int j = 0; j < image.getHeight(); ++j)
            for (int i = 0; i < image.getWidth(); ++i)
            {
                const double a = pixelDegrees(i, j, image.getWidth(), image.getHeight());
                // A pixel whose centre lies just inside the gap may carry the arc's edge.
                if (a > gapFrom + 2.0 && a < gapTo - 2.0 && pixels.getPixelColour(i, j).getAlpha() > 0)
                    ++drawn;
            }
        EXPECT_EQ(drawn, 0);
    }
}

TEST(LightsGeometry, ArcIsLitAcrossTheWholeSweep)
{
    for (const auto& l : knobLights)
    {
        SCOPED_TRACE(l.name);
        const auto image = decode(l);
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        const int w = image.getWidth();
        // Along every direction of the sweep some pixel of the ring is bright.
        // (4 degrees in from the ends, about two pixels on the small rings, clear of their anti-aliased edges.)
        for (double a = l.startDegrees + 4.0; a < l.endDegrees - 4.0; a += 3.0)
        {
            int brightest = 0;
            for (double r = w * 0.25; r < w * 0.5; r += 0.5)
            {
                const double rad = a * pi / 180.0;
                const int i = static_cast<int>(std::lround(w / 2 + r * std::sin(rad)));
                const int j = static_cast<int>(std::lround(w / 2 - r * std::cos(rad)));
                if (i >= 0 && j >= 0 && i < w && j < w)
                    brightest = std::max(brightest, static_cast<int>(pixels.getPixelColour(i, j).getAlpha()));
            }
            EXPECT_GT(brightest, 200) << "at " << a << " degrees";
        }
    }
}

TEST(LightsGeometry, TracksAreLitAlongTheThumbTravelOnly)
{
    struct Track
    {
        const char* name;
        const char* data;
        int size;
        bool vertical;
        int inset;  // the thumb travel's margin, in image pixels
    };
    const Track tracks[] = {
        {"sliderA_hoz_lights_png", BinaryData::sliderA_hoz_lights_png, BinaryData::sliderA_hoz_lights_pngSize, false, 12},
        {"slider_lights_png", BinaryData::slider_lights_png, BinaryData::slider_lights_pngSize, false, 12},
        {"sliderA_vrt_lights_png", BinaryData::sliderA_vrt_lights_png, BinaryData::sliderA_vrt_lights_pngSize, true, 12},
        {"sliderD_lights_png", BinaryData::sliderD_lights_png, BinaryData::sliderD_lights_pngSize, false, 8},
    };
    for (const auto& t : tracks)
    {
        SCOPED_TRACE(t.name);
        const auto image = juce::ImageFileFormat::loadFrom(t.data, static_cast<size_t>(t.size));
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        const int length = t.vertical ? image.getHeight() : image.getWidth();
        const int across = t.vertical ? image.getWidth() : image.getHeight();
        auto alongMax = [&](int k) {
            int m = 0;
            for (int c = 0; c < across; ++c)
                m = std::max(m, static_cast<int>((t.vertical ? pixels.getPixelColour(c, k) : pixels.getPixelColour(k, c)).getAlpha()));
            return m;
        };
        // Bright from one end of the travel to the other ...
        for (int k = t.inset + 4; k < length - t.inset - 4; ++k)
            ASSERT_GT(alongMax(k), 200) << "at " << k;
        // ... and nothing beyond the glow at the very ends, which the thumb covers.
        EXPECT_EQ(alongMax(0), 0);
        EXPECT_EQ(alongMax(length - 1), 0);
    }
}

TEST(LightsGeometry, KnobPointersPointUp)
{
    // The knobs rotate the pointer by their angle from the top: drawn pointing anywhere else,
    // it would show every value turned.
    const Lights pointers[] = {
        HVX_LIGHTS(knobA_indicator_png, 0.0, 0.0),
        HVX_LIGHTS(knobB_indicator_png, 0.0, 0.0),
        HVX_LIGHTS(knobCentered_indicator_png, 0.0, 0.0),
    };
    for (const auto& p : pointers)
    {
        SCOPED_TRACE(p.name);
        const auto image = decode(p);
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        double sum = 0, sx = 0, sy = 0;
        for (int j = 0; j < image.getHeight(); ++j)
            for (int i = 0; i < image.getWidth(); ++i)
            {
                const double a = pixels.getPixelColour(i, j).getFloatAlpha();
                sum += a;
                sx += a * (i + 0.5);
                sy += a * (j + 0.5);
            }
        ASSERT_GT(sum, 0.0);
        EXPECT_NEAR(sx / sum, image.getWidth() / 2.0, 0.5);
        EXPECT_LT(sy / sum, image.getHeight() * 0.4);
    }
}
