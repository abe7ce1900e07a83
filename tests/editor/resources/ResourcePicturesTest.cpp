// Pictures of the artwork, to look at without a host: a contact sheet of every drawn image and
// a rough preview of the panel (background with the lit images laid over it where the widgets
// sit, masked by value roughly as the widgets mask them). The real widgets paint themselves in
// their own pictures; this one is for judging the art.
#include "BinaryData.h"
#include "PanelBackground.h"
#include "support/PictureFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Draws the artwork into PNG pictures for a person to look at: a contact sheet, a mock panel, the
// pad in each view and zoom, and the logo. Images come through load, which shares them by way of
// JUCE's image cache, so the mask functions work on copies. For the panel, drawKnob and the slider
// code turn a value into an angle or a position, mask the lights to match and lay the thumb or
// pointer on top, all in panel units that the caller scales. The tests check only that each
// picture is written.
juce::Image load(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

// Takes the bare variable name and supplies both the bytes and their length, so the two cannot be
// mismatched.
#define HVX_IMG(var) load(BinaryData::var, BinaryData::var##Size)

juce::Font heebo(float height)
{
    // Loaded on the first call and kept, since the value boxes ask for this font over and over.
    // withHeight returns a resized font and leaves the typeface shared.
    static auto typeface = juce::Typeface::createSystemTypefaceFor(BinaryData::HeeboRegular_ttf,
                                                                   static_cast<size_t>(BinaryData::HeeboRegular_ttfSize));
    return juce::Font(typeface).withHeight(height);
}

juce::Font latoMedium(float height)
{
    static auto typeface = juce::Typeface::createSystemTypefaceFor(BinaryData::LatoMedium_ttf,
                                                                   static_cast<size_t>(BinaryData::LatoMedium_ttfSize));
    return juce::Font(typeface).withHeight(height);
}

bool writePng(const juce::Image& image, const char* name)
{
    return halvox::test::writePicture(image, name);
}

// Clears the pixels of a knob's lights outside the lit sector (angles clockwise from the top).
juce::Image maskRotary(const juce::Image& lights, double start, double end, double proportion, bool centred)
{
    // A juce::Image is a handle to shared pixels, and this one comes from the image cache. Without
    // the copy, the cleared pixels would stay cleared for every later user of the image.
    auto copy = lights.createCopy();
    const double pi = juce::MathConstants<double>::pi;
    // Angles are in radians. The end lies past a full turn, so the angle grows steadily across the
    // top: with a sweep from 225 to 495 degrees, a proportion of 0.5 gives 360, straight up.
    const double angle = start + (end - start) * proportion;
    const double lit = angle - start;
    const int w = copy.getWidth(), h = copy.getHeight();
    juce::Image::BitmapData pixels(copy, juce::Image::BitmapData::readWrite);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const double dx = i - w / 2, dy = h / 2 - j;
            // With both arguments negated the angle runs clockwise from the bottom instead of the
            // top, which puts the jump from a full turn back to 0 in the gap below the sweep,
            // where it cannot split the arc.
            double p = std::atan2(-dx, -dy);
            if (p < 0)
                p += 2 * pi;
            // Distance along the sweep from its start. For a start of 225 degrees, a pixel at the
            // start has p = 45 and o = 0, one at the top has p = 180 and o = 135, and one at the
            // end has p = 315 and o = 270.
            const double o = p - start + pi;
            bool keep;
            // A pixel at the bottom has a negative o (-45 for a start of 225 degrees) and is kept
            // at any value. It does not show, because the lights have nothing drawn in the gap.
            if (!centred)
                keep = o <= lit;
            else
            {
                // Keeps only the part between the top and the pointer; k turns both comparisons
                // round when the pointer is past the top. From 225 to 495 degrees the top is at o
                // = 135: a proportion of 0.7 has lit = 189 and keeps 135 to 189, while 0.35 has
                // lit = 94.5 and keeps 94.5 to 135.
                const double k = angle < 2 * pi ? 1.0 : -1.0;
                keep = k * o > k * lit && k * (2 * pi - start) > k * o;
            }
            if (!keep)
                pixels.setPixelColour(i, j, juce::Colours::transparentBlack);
        }
    return copy;
}

// Keeps a linear track's pixels between from and to (fractions of its length).
juce::Image maskLinear(const juce::Image& track, bool vertical, double from, double to)
{
    // Copied for the same reason as in maskRotary: the track belongs to the image cache.
    auto copy = track.createCopy();
    const int length = vertical ? copy.getHeight() : copy.getWidth();
    juce::Image::BitmapData pixels(copy, juce::Image::BitmapData::readWrite);
    for (int j = 0; j < copy.getHeight(); ++j)
        for (int i = 0; i < copy.getWidth(); ++i)
        {
            // A vertical slider grows upwards.
            const double t = vertical ? 1.0 - double(j) / length : double(i) / length;
            // The two ends may come in either order. A centred track passes 0.5 first, and a value
            // below the middle then puts the second end to its left.
            if (t < std::min(from, to) || t > std::max(from, to))
                pixels.setPixelColour(i, j, juce::Colours::transparentBlack);
        }
    return copy;
}

struct Knob
{
    juce::Rectangle<float> bounds;
    int kind;  // 0 plain, 1 gain, 2 centred
    // Position within the sweep from 0 to 1, used for both the mask and the pointer. It is not
    // worked out from the text, so a change to one needs a matching change to the other.
    double value;
    const char* text;
};

void drawKnob(juce::Graphics& g, const Knob& k)
{
    // Size decides the art before kind does: a 72-unit knob gets the knobA images whatever its
    // kind, a 36-unit one goes by kind.
    const bool big = k.bounds.getWidth() > 40;
    // The gain sweep runs from 220 to 493 degrees and the other from 225 to 495, in radians. They
    // must agree with the arcs drawn in the lights images. The large art has the 220 to 493 arc,
    // so it fits kind 1, which is the kind each large knob in drawPanel has.
    const double start = k.kind == 1 ? 3.8397243 : 3.926991;
    const double end = k.kind == 1 ? 8.604474 : 8.63938;
    juce::Image lights, indicator;
    if (big)
    {
        lights = HVX_IMG(knobA_lights_png);
        indicator = HVX_IMG(knobA_indicator_png);
    }
    else if (k.kind == 2)
    {
        lights = HVX_IMG(knobCentered_lights_png);
        indicator = HVX_IMG(knobCentered_indicator_png);
    }
    else
    {
        lights = k.kind == 1 ? HVX_IMG(knobC_lights_png) : HVX_IMG(knobB_lights_png);
        indicator = HVX_IMG(knobB_indicator_png);
    }
    // The lights are drawn before the rotation is added, because only the pointer turns; the arc
    // stays in place and is cut by the mask.
    g.drawImage(maskRotary(lights, start, end, k.value, k.kind == 2), k.bounds, juce::RectanglePlacement::stretchToFit);
    // Puts the transform back on return, so that the value text and the next knob are not drawn
    // rotated.
    juce::Graphics::ScopedSaveState state(g);
    const float angle = static_cast<float>(start + (end - start) * k.value);
    // The pointer art points straight up, so the angle from the top can be used as it is. Angles
    // past a full turn need no wrapping: 438.4 degrees looks the same as 78.4.
    g.addTransform(juce::AffineTransform::rotation(angle, k.bounds.getCentreX(), k.bounds.getCentreY()));
    g.drawImage(indicator, k.bounds, juce::RectanglePlacement::stretchToFit);
}

void drawValue(juce::Graphics& g, juce::Rectangle<int> box, const char* text)
{
    g.setColour(juce::Colour(80, 232, 216));
    g.setFont(heebo(14.0f));
    // Taking one unit off the top of the box moves the centred text down by half a unit.
    g.drawText(text, box.withTrimmedTop(1), juce::Justification::centred);
}

void drawPanel(juce::Graphics& g)
{
    // The background covers only the upper 420 of the 444 units, so this black is what shows
    // behind the logo in the strip below it.
    g.fillAll(juce::Colours::black);
    // The art has twice the pixels it is shown at, so at scale 1 each image is halved, and a
    // coarse filter would break up the thin arcs and glows.
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(load(PanelBackground::panelBackground_png, PanelBackground::panelBackground_pngSize),
                {0.0f, 0.0f, 960.0f, 420.0f}, juce::RectanglePlacement::stretchToFit);

    // The pad: zoom step 2 (12 m) in the top view, the source at the front left.
    g.drawImage(HVX_IMG(xypad_2_5x_png), {71.0f, 84.0f, 258.0f, 258.0f}, juce::RectanglePlacement::stretchToFit);
    g.drawImage(HVX_IMG(xypad_icon_top_png), {71.0f, 84.0f, 258.0f, 258.0f}, juce::RectanglePlacement::stretchToFit);
    g.setColour(juce::Colour(81, 232, 216));
    // The dot is placed by fixed numbers, 39 units left of the pad's centre and 49 above it. It
    // does not follow from the coordinates printed under the pad.
    g.drawEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre({71.0f + 90.0f, 84.0f + 80.0f}), 2.0f);
    g.drawImage(HVX_IMG(xyPad_button_xz_on_png), {71.0f, 342.0f, 26.0f, 24.0f}, juce::RectanglePlacement::stretchToFit);
    g.drawImage(HVX_IMG(xyPad_button_zoomout_on_png), {275.0f, 342.0f, 27.0f, 24.0f}, juce::RectanglePlacement::centred);
    g.drawImage(HVX_IMG(xyPad_button_zoomin_on_png), {303.0f, 342.0f, 27.0f, 24.0f}, juce::RectanglePlacement::centred);
    g.setColour(juce::Colour(14, 255, 242));
    g.setFont(juce::Font(10.0f));
    g.drawText("-4.31", juce::Rectangle<int>(155, 348, 30, 12), juce::Justification::centred);
    g.drawText("0.00", juce::Rectangle<int>(199, 348, 30, 12), juce::Justification::centred);
    g.drawText("5.10", juce::Rectangle<int>(244, 348, 30, 12), juce::Justification::centred);

    // Linear sliders: azimuth -40 degrees, elevation +20, distance 6.7 m, room size 80.
    const auto thumb = HVX_IMG(sliderA_indicator_png);
    const auto smallThumb = HVX_IMG(sliderD_indicator_png);
    // Places the thumb's centre at p and lights the track up to it. The travel stops short of both
    // ends by the inset, 6 units for the 48-pixel thumb. For azimuth, v = 140 / 360 = 0.389, so p
    // = 71 + 6 + 0.389 * 246 = 172.7.
    auto horizontal = [&](juce::Rectangle<float> r, const juce::Image& track, const juce::Image& th, bool centred, double v) {
        const float inset = th.getWidth() / 8.0f;
        const float p = r.getX() + inset + static_cast<float>(v) * (r.getWidth() - 2 * inset);
        // The mask works in fractions of the whole track image, insets included, so v itself
        // cannot be used: an azimuth v of 0.389 becomes t = 0.394, and the lights run from there
        // to 0.5.
        const double t = (p - r.getX()) / r.getWidth();
        g.drawImage(maskLinear(track, false, centred ? 0.5 : 0.0, t), r, juce::RectanglePlacement::stretchToFit);
        // Half the thumb's size on the panel: a quarter of its pixels, because the image is twice
        // the shown size. Rounding the corner keeps the thumb on whole units.
        const float s = th.getWidth() / 4.0f;
        g.drawImage(th, {std::round(p - s), std::round(r.getCentreY() - s), 2 * s, 2 * s}, juce::RectanglePlacement::stretchToFit);
    };
    horizontal({71, 63, 258, 18}, HVX_IMG(slider_lights_png), thumb, true, (-40.0 + 180.0) / 360.0);
    horizontal({72, 369, 258, 18}, HVX_IMG(sliderA_hoz_lights_png), thumb, false, (6.7 - 0.1) / 29.9);
    horizontal({468, 138, 108, 18}, HVX_IMG(sliderD_lights_png), smallThumb, false, 0.6);
    {
        const juce::Rectangle<float> r(50, 84, 18, 258);
        const float inset = 6.0f;
        // Measured up from the bottom, since y grows downwards: elevation 20 is 110 / 180 of the
        // travel, so p = 342 - 6 - 150.3 = 185.7. The next line turns that back into a fraction
        // from the bottom, 0.606, as maskLinear counts a vertical track.
        const float p = r.getBottom() - inset - static_cast<float>((20.0 + 90.0) / 180.0) * (r.getHeight() - 2 * inset);
        const double t = 1.0 - (p - r.getY()) / r.getHeight();
        g.drawImage(maskLinear(HVX_IMG(sliderA_vrt_lights_png), true, 0.5, t), r, juce::RectanglePlacement::stretchToFit);
        g.drawImage(thumb, {std::round(r.getCentreX() - 12.0f), std::round(p - 12.0f), 24.0f, 24.0f},
                    juce::RectanglePlacement::stretchToFit);
    }
    drawValue(g, {198, 45, 36, 18}, "-40");
    drawValue(g, {12, 231, 36, 18}, "20");
    drawValue(g, {198, 387, 36, 18}, "6.70");
    drawValue(g, {588, 138, 42, 18}, "80");

    // Goes with the boxes below by position: the knob at index i has its text drawn in boxes[i].
    // There are 20 of each, and the loop runs by the number of knobs, so a new knob needs its box
    // added at the same index.
    const std::vector<Knob> knobs{
        {{333, 54, 36, 36}, 2, 0.7, "1.5"},      {{357, 105, 36, 36}, 0, 0.3, "0.30"},
        {{357, 180, 36, 36}, 0, 0.33, "60"},     {{339, 252, 72, 72}, 1, 0.8, "0.0"},
        {{333, 360, 36, 36}, 2, 0.35, "0.60"},   {{677, 54, 36, 36}, 0, 0.2, "120"},
        {{736, 54, 36, 36}, 0, 0.85, "12000"},   {{660, 109, 72, 72}, 1, 0.65, "-6.0"},
        {{468, 264, 36, 36}, 0, 11.0 / 30, "11.0"}, {{522, 264, 36, 36}, 0, 8.5 / 30, "8.5"},
        {{576, 264, 36, 36}, 0, 10.5 / 30, "10.5"}, {{468, 342, 36, 36}, 0, 5.5 / 30, "5.5"},
        {{522, 342, 36, 36}, 0, 8.0 / 30, "8.0"},   {{576, 342, 36, 36}, 0, 1.8 / 30, "1.8"},
        {{677, 264, 36, 36}, 0, 0.0, "20"},      {{736, 264, 36, 36}, 0, 1.0, "20000"},
        {{660, 334, 72, 72}, 1, 0.72, "-3.5"},   {{898, 264, 36, 36}, 0, 0.5, "50"},
        {{820, 334, 72, 72}, 1, 0.8, "0.0"},     {{838, 264, 36, 36}, 1, 0.0, "-inf"},
    };
    const juce::Rectangle<int> boxes[] = {
        {372, 66, 36, 18},  {357, 141, 36, 18}, {357, 216, 36, 18}, {354, 324, 42, 18}, {372, 372, 36, 18},
        {677, 90, 36, 18},  {736, 90, 36, 18},  {733, 152, 42, 18}, {468, 300, 36, 18}, {522, 300, 36, 18},
        {576, 300, 36, 18}, {468, 378, 36, 18}, {522, 378, 36, 18}, {576, 378, 36, 18}, {677, 300, 36, 18},
        {736, 300, 36, 18}, {733, 378, 42, 18}, {898, 300, 36, 18}, {894, 378, 42, 18}, {838, 300, 36, 18},
    };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        drawKnob(g, knobs[i]);
        drawValue(g, boxes[i], knobs[i].text);
    }

    // Toggles: polar off, reverb on, reflections on, real-time on, bypass off, bass boost on.
    const auto switchOn = HVX_IMG(buttonB_on_png);
    // Only toggles that are on get an image; for those that are off nothing is laid over the
    // background.
    for (auto r : {juce::Rectangle<float>(738, 18, 36, 18), juce::Rectangle<float>(738, 198, 36, 18)})
        g.drawImage(switchOn, r, juce::RectanglePlacement::stretchToFit);
    const auto buttonOn = HVX_IMG(buttonA_on_png);
    for (auto r : {juce::Rectangle<float>(435, 223, 18, 18), juce::Rectangle<float>(832, 101, 18, 18)})
        g.drawImage(buttonOn, r, juce::RectanglePlacement::stretchToFit);
    g.drawImage(HVX_IMG(buttonD_Pomrel_light_png), {837, 154, 72, 24}, juce::RectanglePlacement::stretchToFit);

    // Combo texts start half a tick's width in, plus the label's own 5-pixel margin.
    g.setColour(juce::Colour(81, 232, 216));
    // The extra spacing is a share of the font height: 0.075 of 14 is about one unit between
    // letters.
    g.setFont(latoMedium(14.0f).withExtraKerningFactor(0.075f));
    g.drawText("Concert Hall", juce::Rectangle<int>(438 + 18 + 5, 96, 192, 24), juce::Justification::centredLeft);
    g.setFont(latoMedium(12.5f).withExtraKerningFactor(0.05f));
    g.drawText("Binaural", juce::Rectangle<int>(828 + 12 + 5, 214, 114, 18), juce::Justification::centredLeft);

    const auto logo = juce::Drawable::createFromImageData(BinaryData::olLogoHeader_svg,
                                                          static_cast<size_t>(BinaryData::olLogoHeader_svgSize));
    logo->drawWithin(g, {11.0f, 420.0f, 78.0f, 24.0f}, juce::RectanglePlacement::stretchToFit, 0.8f);
}
} // namespace

TEST(ResourcePictures, ContactSheetOfEveryDrawnImage)
{
    struct Entry
    {
        const char* name;
        juce::Image image;
    };
    const std::vector<Entry> entries{
        {"buttonA_on", HVX_IMG(buttonA_on_png)},
        {"buttonB_on", HVX_IMG(buttonB_on_png)},
        {"ComboBoxTick24px", HVX_IMG(ComboBoxTick24px_png)},
        {"ComboBoxTick36px", HVX_IMG(ComboBoxTick36px_png)},
        {"sliderA_indicator", HVX_IMG(sliderA_indicator_png)},
        {"sliderD_indicator", HVX_IMG(sliderD_indicator_png)},
        {"knobB_indicator", HVX_IMG(knobB_indicator_png)},
        {"knobB_lights", HVX_IMG(knobB_lights_png)},
        {"knobC_lights", HVX_IMG(knobC_lights_png)},
        {"knobCentered_indicator", HVX_IMG(knobCentered_indicator_png)},
        {"knobCentered_lights", HVX_IMG(knobCentered_lights_png)},
        {"knobA_indicator", HVX_IMG(knobA_indicator_png)},
        {"knobA_lights", HVX_IMG(knobA_lights_png)},
        {"buttonD_Pomrel_light", HVX_IMG(buttonD_Pomrel_light_png)},
        {"xyPad_button_xz_on", HVX_IMG(xyPad_button_xz_on_png)},
        {"xypad_button_zy_on", HVX_IMG(xypad_button_zy_on_png)},
        {"xyPad_button_xy_on", HVX_IMG(xyPad_button_xy_on_png)},
        {"xyPad_button_zoomout_on", HVX_IMG(xyPad_button_zoomout_on_png)},
        {"xyPad_button_zoomin_on", HVX_IMG(xyPad_button_zoomin_on_png)},
        {"sliderD_lights", HVX_IMG(sliderD_lights_png)},
        {"sliderA_hoz_lights", HVX_IMG(sliderA_hoz_lights_png)},
        {"slider_lights", HVX_IMG(slider_lights_png)},
        {"sliderA_vrt_lights", HVX_IMG(sliderA_vrt_lights_png)},
    };  // the pad's backgrounds and icons are in resources-pad.png

    // Rows of images, wrapped at 1700 pixels, each over a checker: small ones three times
    // their pixel size so their detail shows, the pad's at their pixel size.
    auto zoomOf = [](const juce::Image& image) { return image.getWidth() <= 150 && image.getHeight() <= 150 ? 3 : 1; };
    // The sheet is laid out in two passes: the first finds a place for each entry and so the total
    // height, which must be known before the image can be made; the second draws into those
    // places.
    const int width = 1700, gap = 16, label = 18;
    std::vector<juce::Point<int>> places;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto& e : entries)
    {
        // At least 120 wide, to leave room for the name under a small image: a 36-pixel image
        // drawn three times as large takes only 108.
        const int w = std::max(e.image.getWidth() * zoomOf(e.image), 120);
        // Wraps before the entry is placed, so the new row starts with it. The row's height starts
        // again from 0, so a tall image stretches only its own row.
        if (x + w > width - gap)
        {
            x = gap;
            y += rowHeight + label + gap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + gap;
        rowHeight = std::max(rowHeight, e.image.getHeight() * zoomOf(e.image));
    }
    // The last row is never closed by a wrap, so its height, label and margin are added here.
    const int height = y + rowHeight + label + gap;
    juce::Image sheet(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff2a2f33));
        g.setFont(14.0f);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            const auto at = places[i];
            const int z = zoomOf(e.image);
            const int w = e.image.getWidth() * z, h = e.image.getHeight() * z;
            // A checker shows where the image is transparent.
            for (int cy = 0; cy < h; cy += 8)
                for (int cx = 0; cx < w; cx += 8)
                {
                    // Tile positions are multiples of 8, so the sum divided by 8 is odd on every
                    // other tile. Both colours are opaque, which matters beyond the checker:
                    // drawImage below uses the opacity of the current colour.
                    g.setColour(((cx + cy) / 8) % 2 ? juce::Colour(0xff15191c) : juce::Colour(0xff1d2226));
                    // The last tiles are cut to the image's edge: a width of 108 takes 13 whole
                    // tiles and one of 4, so the checker shows exactly how far the image reaches.
                    g.fillRect(at.x + cx, at.y + cy, std::min(8, w - cx), std::min(8, h - cy));
                }
            // Nearest-neighbour scaling keeps each source pixel a sharp square at three times its
            // size, where smoothing would hide the detail.
            g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
            g.drawImage(e.image, {float(at.x), float(at.y), float(w), float(h)}, juce::RectanglePlacement::stretchToFit);
            g.setColour(juce::Colours::lightgrey);
            g.drawText(e.name + juce::String(z > 1 ? " (x3)" : ""), at.x, at.y + h + 2, std::max(w, 120) + gap, label,
                       juce::Justification::topLeft);
        }
    }
    EXPECT_TRUE(writePng(sheet, "resources-contact-sheet.png"));
}

TEST(ResourcePictures, PanelPreviewAtScaleOneAndTwo)
{
    for (int scale : {1, 2})
    {
        // The image grows with the scale while drawPanel keeps its 960 by 444 units. At scale 2
        // the art is drawn at about its own pixel size, at scale 1 at half of it.
        juce::Image image(juce::Image::ARGB, 960 * scale, 444 * scale, true);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
            drawPanel(g);
        }
        EXPECT_TRUE(writePng(image, scale == 1 ? "resources-panel-preview.png" : "resources-panel-preview-x2.png"));
    }
}

TEST(ResourcePictures, PadInEveryViewAndZoom)
{
    const juce::Image zooms[] = {HVX_IMG(xypad_10x_png), HVX_IMG(xypad_5x_png), HVX_IMG(xypad_2_5x_png),
                                 HVX_IMG(xypad_1_5x_png), HVX_IMG(xypad_1x_png)};
    const juce::Image icons[] = {HVX_IMG(xypad_icon_top_png), HVX_IMG(xypad_icon_side_png), HVX_IMG(xypad_icon_back_png)};
    // Five zooms across and three views down, in cells of 266: the pad's 258 plus a margin of 4 on
    // each side.
    juce::Image image(juce::Image::ARGB, 5 * 266, 3 * 266, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        for (int v = 0; v < 3; ++v)
            for (int z = 0; z < 5; ++z)
            {
                // Column from the zoom, row from the view: zoom 2 in view 1 starts at 536, 270.
                // The icon is drawn after the zoom image so that it lies on top.
                const juce::Rectangle<float> r(z * 266.0f + 4, v * 266.0f + 4, 258, 258);
                g.drawImage(zooms[z], r, juce::RectanglePlacement::stretchToFit);
                g.drawImage(icons[v], r, juce::RectanglePlacement::stretchToFit);
            }
    }
    EXPECT_TRUE(writePng(image, "resources-pad.png"));
}

TEST(ResourcePictures, LogoInItsStripAtFourTimesTheSize)
{
    juce::Image image(juce::Image::ARGB, 100 * 4, 24 * 4, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        // The logo is a vector drawing, so the transform enlarges its outlines and not its pixels,
        // and the edges stay sharp at four times the size.
        g.addTransform(juce::AffineTransform::scale(4.0f));
        const auto logo = juce::Drawable::createFromImageData(BinaryData::olLogoHeader_svg,
                                                              static_cast<size_t>(BinaryData::olLogoHeader_svgSize));
        // The same offset, box and opacity as in drawPanel, with y at 0 because here the strip is
        // the whole picture.
        logo->drawWithin(g, {11.0f, 0.0f, 78.0f, 24.0f}, juce::RectanglePlacement::stretchToFit, 0.8f);
    }
    EXPECT_TRUE(writePng(image, "resources-logo.png"));
}
