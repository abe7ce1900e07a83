/*
 * Draws linear sliders by masking a fully lit track image down to the part the value covers, then
 * placing the thumb on top. Each slider class passes its constructor a look shared by all its
 * instances, and that look supplies the thumb and track images to the common drawing code. JUCE
 * first asks the look for the slider's bounds, and the position it later passes for drawing comes
 * from those bounds. Sliders never own their look.
 */
#include "editor/widgets/LinearSliders.h"

#include "editor/widgets/ImageMask.h"

#include <BinaryData.h>

#include <algorithm>

namespace halvox {

template <int N>
void LinearSliderLookAndFeelBase<N>::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float, float, juce::Slider::SliderStyle,
                                                      juce::Slider& slider)
{
    const bool horizontal = slider.isHorizontal();
    if (slider.isEnabled()) {
        juce::Image track = privateArgbCopy(getTrackImage());
        const int length = horizontal ? track.getWidth() : track.getHeight();
        // An empty image has length 0, which would make the fractions below divide by zero.
        if (length > 0) {
            // The position in on-screen pixels against the image at twice that size, as a fraction.
            const double q = double(sliderPos) / double(std::max(1, length / 2));
            // Decides by position along the track whether a pixel goes dark. Take a track 200
            // pixels long, drawn at 100, with the thumb at 75: q is 0.75, so N = 0 keeps pixels 0
            // to 150 and N = 1 keeps 100 to 150. With the thumb at 25, N = 1 keeps 50 to 100. On a
            // vertical slider the count runs from the top down.
            const auto cleared = [&](int i) {
                const double t = double(i) / double(length);
                if constexpr (N == 0)
                    return t > std::max(q, 0.0);
                else if (q == 0.5)
                    return true; // at the centre nothing is lit, not even the centre column
                else
                    return q > 0.5 ? !(t >= 0.5 && t <= q) : !(t >= q && t <= 0.5);
            };
            clearPixelsWhere(track, [&](int px, int py) { return cleared(horizontal ? px : py); });
            g.drawImage(track, juce::Rectangle<float>(0.0f, 0.0f, float(track.getWidth() / 2), float(track.getHeight() / 2)));
        }
    }

    // The thumb also shows while disabled.
    const juce::Image thumb = getThumbImage();
    // Half the thumb's drawn size: an image 40 pixels square gives 10 and is drawn 20 by 20,
    // centred on the position. The corner is rounded so that the image lands on whole pixels.
    const int s = std::min(thumb.getWidth(), thumb.getHeight()) / 4;
    const float left = horizontal ? sliderPos - float(s) : float(x) + float(width) / 2.0f - float(s);
    const float top = horizontal ? float(y) + float(height) / 2.0f - float(s) : sliderPos - float(s);
    g.drawImage(thumb, juce::Rectangle<float>(float(juce::roundToInt(left)), float(juce::roundToInt(top)), float(2 * s),
                                              float(2 * s)));
}

template <int N>
juce::Slider::SliderLayout LinearSliderLookAndFeelBase<N>::getSliderLayout(juce::Slider& slider)
{
    // Shortens the travel at both ends by an eighth of the thumb image, so a 40 pixel thumb takes
    // 5 pixels off each end. The text box bounds stay empty.
    const juce::Image thumb = getThumbImage();
    juce::Slider::SliderLayout layout;
    if (slider.isHorizontal())
        layout.sliderBounds = slider.getLocalBounds().reduced((thumb.getWidth() / 4) / 2, 0);
    else
        layout.sliderBounds = slider.getLocalBounds().reduced(0, (thumb.getHeight() / 4) / 2);
    return layout;
}

// The member templates are defined only in this source file and the header declares these
// instantiations extern, so other files depend on these two lines to link.
template class LinearSliderLookAndFeelBase<0>;
template class LinearSliderLookAndFeelBase<1>;

namespace {

juce::Image cached(const char* data, int size) { return juce::ImageCache::getFromMemory(data, size); }

juce::Image longThumb() { return cached(BinaryData::sliderA_indicator_png, BinaryData::sliderA_indicator_pngSize); }

// One look per class for all its instances, built on first use.
template <typename Look>
Look& look()
{
    // Shared by all sliders of a class, so a look must not store anything that belongs to one
    // slider.
    static Look instance;
    return instance;
}

} // namespace

juce::Image HorizontalSliderLongLookAndFeel::getThumbImage() const { return longThumb(); }
juce::Image HorizontalSliderLongLookAndFeel::getTrackImage() const
{
    return cached(BinaryData::sliderA_hoz_lights_png, BinaryData::sliderA_hoz_lights_pngSize);
}

juce::Image HorizontalSliderSmallIndicatorLookAndFeel::getThumbImage() const
{
    return cached(BinaryData::sliderD_indicator_png, BinaryData::sliderD_indicator_pngSize);
}
juce::Image HorizontalSliderSmallIndicatorLookAndFeel::getTrackImage() const
{
    return cached(BinaryData::sliderD_lights_png, BinaryData::sliderD_lights_pngSize);
}

juce::Image HorizontalSliderLongCenteredLookAndFeel::getThumbImage() const { return longThumb(); }
juce::Image HorizontalSliderLongCenteredLookAndFeel::getTrackImage() const
{
    return cached(BinaryData::slider_lights_png, BinaryData::slider_lights_pngSize);
}

juce::Image VerticalSliderLongCenteredLookAndFeel::getThumbImage() const { return longThumb(); }
juce::Image VerticalSliderLongCenteredLookAndFeel::getTrackImage() const
{
    return cached(BinaryData::sliderA_vrt_lights_png, BinaryData::sliderA_vrt_lights_pngSize);
}

LinearSlider::LinearSlider(const juce::String& name, juce::Slider::SliderStyle style, juce::LookAndFeel& lookAndFeel)
    : juce::Slider(name)
{
    setSliderStyle(style);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus(false);
    setLookAndFeel(&lookAndFeel);
}

LinearSlider::~LinearSlider() { setLookAndFeel(nullptr); }

HorizontalSliderLong::HorizontalSliderLong(const juce::String& name)
    : LinearSlider(name, juce::Slider::LinearHorizontal, look<HorizontalSliderLongLookAndFeel>())
{
}

HorizontalSliderSmallIndicator::HorizontalSliderSmallIndicator(const juce::String& name)
    : LinearSlider(name, juce::Slider::LinearHorizontal, look<HorizontalSliderSmallIndicatorLookAndFeel>())
{
}

HorizontalSliderLongCentered::HorizontalSliderLongCentered(const juce::String& name)
    : LinearSlider(name, juce::Slider::LinearHorizontal, look<HorizontalSliderLongCenteredLookAndFeel>())
{
}

VerticalSliderLongCentered::VerticalSliderLongCentered(const juce::String& name)
    : LinearSlider(name, juce::Slider::LinearVertical, look<VerticalSliderLongCenteredLookAndFeel>())
{
}

} // namespace halvox
