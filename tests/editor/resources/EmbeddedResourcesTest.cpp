// The embedded resources as the editor reads them: every image decodes at the size its user
// draws it (twice the on-screen size) with an alpha channel, the drawings parse, the fonts load,
// and the two name lists keep their order.
#include "BinaryData.h"
#include "PanelBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks the binary data built into the editor against two tables kept by hand: allResources names
// the 75 resources in list order, and drawnImages gives the pixel size expected of each image the
// editor draws. The macros fill both tables from the BinaryData variables themselves, so the tests
// read the same bytes as the editor. Most tests walk one of the tables, decode or parse each entry
// through JUCE and look at the result; the panel background, the logo, the resize corner and the
// fonts have tests of their own. A resource that is added, removed or moved needs its table row
// and the expected counts changed together.
struct Resource
{
    const char* name;
    const char* file;
    const char* data;
    int size;
};

// The variable's name is both quoted and extended: buttonA_on_png gives the name "buttonA_on_png",
// the bytes BinaryData::buttonA_on_png and the length BinaryData::buttonA_on_pngSize. A renamed or
// dropped resource therefore stops the build instead of failing a test.
#define HVX_RESOURCE(var, file) Resource{#var, file, BinaryData::var, BinaryData::var##Size}

// In the order of the resource lists.
const std::vector<Resource>& allResources()
{
    // Built on the first call and shared by the tests after that. The rows hold pointers to the
    // embedded bytes and do not copy them.
    static const std::vector<Resource> list{
        HVX_RESOURCE(buttonA_on_png, "buttonA_on.png"),
        HVX_RESOURCE(buttonB_on_png, "buttonB_on.png"),
        HVX_RESOURCE(buttonE_on_png, "buttonE_on.png"),
        HVX_RESOURCE(buttonF_on_png, "buttonF_on.png"),
        HVX_RESOURCE(linkIcon_png, "linkIcon.png"),
        HVX_RESOURCE(linkIcon_hover_png, "linkIcon_hover.png"),
        HVX_RESOURCE(ComboBoxTick24px_png, "ComboBoxTick24px.png"),
        HVX_RESOURCE(ComboBoxTick36px_png, "ComboBoxTick36px.png"),
        HVX_RESOURCE(panelA_indicator_inv_png, "panelA_indicator_inv.png"),
        HVX_RESOURCE(panelB_indicator_png, "panelB_indicator.png"),
        HVX_RESOURCE(sliderA_hoz_lights_png, "sliderA_hoz_lights.png"),
        HVX_RESOURCE(sliderA_indicator_png, "sliderA_indicator.png"),
        HVX_RESOURCE(sliderA_vrt_lights_png, "sliderA_vrt_lights.png"),
        HVX_RESOURCE(sliderB_lights_png, "sliderB_lights.png"),
        HVX_RESOURCE(sliderC_lights_png, "sliderC_lights.png"),
        HVX_RESOURCE(sliderD_indicator_png, "sliderD_indicator.png"),
        HVX_RESOURCE(sliderD_lights_png, "sliderD_lights.png"),
        HVX_RESOURCE(sliderE_cut_glow_png, "sliderE_cut_glow.png"),
        HVX_RESOURCE(sliderE_indicator_png, "sliderE_indicator.png"),
        HVX_RESOURCE(sliderF_indicator_png, "sliderF_indicator.png"),
        HVX_RESOURCE(sliderF_vrt_lights_png, "sliderF_vrt_lights.png"),
        HVX_RESOURCE(slider_lights_png, "slider_lights.png"),
        HVX_RESOURCE(knobA_indicator_png, "knobA_indicator.png"),
        HVX_RESOURCE(knobA_lights_png, "knobA_lights.png"),
        HVX_RESOURCE(knobB_indicator_png, "knobB_indicator.png"),
        HVX_RESOURCE(knobB_lights_png, "knobB_lights.png"),
        HVX_RESOURCE(knobC_indicator_png, "knobC_indicator.png"),
        HVX_RESOURCE(knobC_lights_png, "knobC_lights.png"),
        HVX_RESOURCE(knobCentered_indicator_png, "knobCentered_indicator.png"),
        HVX_RESOURCE(knobCentered_lights_png, "knobCentered_lights.png"),
        HVX_RESOURCE(knobD_indicator_png, "knobD_indicator.png"),
        HVX_RESOURCE(knobD_lights_png, "knobD_lights.png"),
        HVX_RESOURCE(knobE_indicator_png, "knobE_indicator.png"),
        HVX_RESOURCE(knobE_lights_png, "knobE_lights.png"),
        HVX_RESOURCE(knob_small_purple_80_lights_png, "knob_small_purple_80_lights.png"),
        HVX_RESOURCE(knobF_lights_png, "knobF_lights.png"),
        HVX_RESOURCE(knobG_indicator_png, "knobG_indicator.png"),
        HVX_RESOURCE(knobG_lights_png, "knobG_lights.png"),
        HVX_RESOURCE(knobH_lights_png, "knobH_lights.png"),
        HVX_RESOURCE(knobI_lights_png, "knobI_lights.png"),
        HVX_RESOURCE(knobI_indicator_png, "knobI_indicator.png"),
        HVX_RESOURCE(buttonD_Pomrel_light_png, "buttonD_Pomrel_light.png"),
        HVX_RESOURCE(signal_lights_blue_png, "signal_lights_blue.png"),
        HVX_RESOURCE(signal_lights_off_png, "signal_lights_off.png"),
        HVX_RESOURCE(signal_lights_red_png, "signal_lights_red.png"),
        HVX_RESOURCE(xypad_10x_png, "xypad_10x.png"),
        HVX_RESOURCE(xypad_1_5x_png, "xypad_1_5x.png"),
        HVX_RESOURCE(xypad_1x_png, "xypad_1x.png"),
        HVX_RESOURCE(xypad_2_5x_png, "xypad_2_5x.png"),
        HVX_RESOURCE(xypad_5x_png, "xypad_5x.png"),
        HVX_RESOURCE(xyPad_button_xy_on_png, "xyPad_button_xy_on.png"),
        HVX_RESOURCE(xyPad_button_xz_on_png, "xyPad_button_xz_on.png"),
        HVX_RESOURCE(xypad_button_zy_on_png, "xypad_button_zy_on.png"),
        HVX_RESOURCE(xyPad_button_zoomin_on_png, "xyPad_button_zoomin_on.png"),
        HVX_RESOURCE(xyPad_button_zoomout_on_png, "xyPad_button_zoomout_on.png"),
        HVX_RESOURCE(xypad_icon_back_png, "xypad_icon_back.png"),
        HVX_RESOURCE(xypad_icon_side_png, "xypad_icon_side.png"),
        HVX_RESOURCE(xypad_icon_top_png, "xypad_icon_top.png"),
        HVX_RESOURCE(LatoMedium_ttf, "Lato-Medium.ttf"),
        HVX_RESOURCE(LatoRegular_ttf, "Lato-Regular.ttf"),
        HVX_RESOURCE(HeeboLight_ttf, "Heebo-Light.ttf"),
        HVX_RESOURCE(HeeboRegular_ttf, "Heebo-Regular.ttf"),
        HVX_RESOURCE(HeeboMedium_ttf, "Heebo-Medium.ttf"),
        HVX_RESOURCE(comboBoxTick_svg, "comboBoxTick.svg"),
        HVX_RESOURCE(olLogoHeader_svg, "olLogoHeader.svg"),
        HVX_RESOURCE(linkIcon_svg, "linkIcon.svg"),
        HVX_RESOURCE(cross_svg, "cross.svg"),
        HVX_RESOURCE(cogIcon_svg, "cogIcon.svg"),
        HVX_RESOURCE(cogIcon_hover_svg, "cogIcon_hover.svg"),
        HVX_RESOURCE(cross_svg2, "cross.svg"),
        HVX_RESOURCE(cogIcon_svg2, "cogIcon.svg"),
        HVX_RESOURCE(cogIcon_hover_svg2, "cogIcon_hover.svg"),
        HVX_RESOURCE(orlemTextLogo_svg, "orlemTextLogo.svg"),
        HVX_RESOURCE(orlemPictureLogo_svg, "orlemPictureLogo.svg"),
        HVX_RESOURCE(resizableCorner_svg, "resizableCorner.svg"),
    };
    return list;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The length test must come first: the subtraction is unsigned and would wrap round for a
    // string shorter than its tail. The match is exact at the end, so "cross_svg2" does not end
    // with "_svg", which is why callers ask for "_svg2" as well.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct DrawnImage
{
    const char* name;
    const char* data;
    int size;
    // Width and height are in image pixels, so a track shown 258 by 18 is listed as 516 by 36.
    int width;
    int height;
};

// Like HVX_RESOURCE but without a file name, and with the expected pixel size written in by hand,
// so the decoded image is compared with a number that does not come from the image.
#define HVX_IMAGE(var, w, h) DrawnImage{#var, BinaryData::var, BinaryData::var##Size, w, h}

// Every image the editor draws, at twice the size it is shown at.
const std::vector<DrawnImage>& drawnImages()
{
    static const std::vector<DrawnImage> list{
        HVX_IMAGE(buttonA_on_png, 36, 36),              // toggle button
        HVX_IMAGE(buttonB_on_png, 72, 36),              // toggle switch
        HVX_IMAGE(ComboBoxTick24px_png, 24, 36),
        HVX_IMAGE(ComboBoxTick36px_png, 36, 48),
        HVX_IMAGE(sliderA_hoz_lights_png, 516, 36),     // long slider track
        HVX_IMAGE(sliderA_indicator_png, 48, 48),       // long slider thumb
        HVX_IMAGE(sliderA_vrt_lights_png, 36, 516),     // vertical centred track
        HVX_IMAGE(sliderD_indicator_png, 36, 36),       // small slider thumb
        HVX_IMAGE(sliderD_lights_png, 216, 36),         // small slider track
        HVX_IMAGE(slider_lights_png, 516, 36),          // long centred track
        HVX_IMAGE(knobA_indicator_png, 144, 144),
        HVX_IMAGE(knobA_lights_png, 144, 144),
        HVX_IMAGE(knobB_indicator_png, 72, 72),
        HVX_IMAGE(knobB_lights_png, 72, 72),
        HVX_IMAGE(knobC_lights_png, 72, 72),
        HVX_IMAGE(knobCentered_indicator_png, 72, 72),
        HVX_IMAGE(knobCentered_lights_png, 72, 72),
        HVX_IMAGE(buttonD_Pomrel_light_png, 144, 48),   // connection light
        HVX_IMAGE(xypad_10x_png, 516, 516),
        HVX_IMAGE(xypad_5x_png, 516, 516),
        HVX_IMAGE(xypad_2_5x_png, 516, 516),
        HVX_IMAGE(xypad_1_5x_png, 516, 516),
        HVX_IMAGE(xypad_1x_png, 516, 516),
        HVX_IMAGE(xyPad_button_xy_on_png, 48, 48),
        HVX_IMAGE(xyPad_button_xz_on_png, 48, 48),
        HVX_IMAGE(xypad_button_zy_on_png, 48, 48),
        HVX_IMAGE(xyPad_button_zoomin_on_png, 54, 48),
        HVX_IMAGE(xyPad_button_zoomout_on_png, 54, 48),
        HVX_IMAGE(xypad_icon_back_png, 516, 516),
        HVX_IMAGE(xypad_icon_side_png, 516, 516),
        HVX_IMAGE(xypad_icon_top_png, 516, 516),
    };
    return list;
}

juce::Image decode(const char* data, int size)
{
    // The format is recognised from the bytes, not from a name. Bytes that no decoder accepts give
    // an invalid image, so callers test isValid() before they read its size or pixels. This goes
    // past the image cache, so each call decodes afresh.
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}

bool anyVisiblePixel(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    // Stops at the first pixel that is not fully transparent; an image that is clear all over is
    // read to the end and gives false.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST(EmbeddedResources, NameListsHoldEveryResourceInOrder)
{
    const auto& expected = allResources();
    // Both lengths are asserted before the loop because it indexes the two name lists and the
    // table with the same counter; a shorter table would be read past its end.
    ASSERT_EQ(BinaryData::namedResourceListSize, 75);
    ASSERT_EQ(expected.size(), 75u);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE(i);
        // STREQ compares the characters. Comparing the pointers would say nothing, since the
        // table's names are literals of their own.
        EXPECT_STREQ(BinaryData::namedResourceList[i], expected[static_cast<size_t>(i)].name);
        EXPECT_STREQ(BinaryData::originalFilenames[i], expected[static_cast<size_t>(i)].file);
        EXPECT_GT(expected[static_cast<size_t>(i)].size, 0);
    }
}

TEST(EmbeddedResources, KindsCountAsListed)
{
    int png = 0, ttf = 0, svg = 0;
    for (const auto& r : allResources())
    {
        const std::string name = r.name;
        // Each bool adds 0 or 1. No name can end in two of these suffixes, so the three totals, 58
        // + 5 + 12 = 75, account for the whole table with no entry left without a kind.
        png += endsWith(name, "_png");
        ttf += endsWith(name, "_ttf");
        svg += endsWith(name, "_svg") || endsWith(name, "_svg2");
    }
    EXPECT_EQ(png, 58);
    EXPECT_EQ(ttf, 5);
    EXPECT_EQ(svg, 12);
}

TEST(EmbeddedResources, SecondSvgEntriesHoldTheSameDocument)
{
    // The three drawings that appear twice in the resource lists under one file name, told apart
    // only by the 2 at the end of the variable. The file field is not looked at here, so it is
    // left empty.
    const std::pair<Resource, Resource> pairs[] = {
        {HVX_RESOURCE(cross_svg, ""), HVX_RESOURCE(cross_svg2, "")},
        {HVX_RESOURCE(cogIcon_svg, ""), HVX_RESOURCE(cogIcon_svg2, "")},
        {HVX_RESOURCE(cogIcon_hover_svg, ""), HVX_RESOURCE(cogIcon_hover_svg2, "")},
    };
    for (const auto& [first, second] : pairs)
    {
        SCOPED_TRACE(second.name);
        // Must stop the test when the sizes differ, because memcmp reads first.size bytes from
        // both blocks.
        ASSERT_EQ(first.size, second.size);
        EXPECT_EQ(std::memcmp(first.data, second.data, static_cast<size_t>(first.size)), 0);
    }
}

TEST(EmbeddedResources, DrawnImagesDecodeAtTheirSizeWithAlpha)
{
    for (const auto& image : drawnImages())
    {
        SCOPED_TRACE(image.name);
        const auto decoded = decode(image.data, image.size);
        // An invalid image ends the whole test here, leaving the rest of the table unread, while a
        // wrong size or format below is noted and the loop goes on. The trace names the image in
        // either case.
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.getWidth(), image.width);
        EXPECT_EQ(decoded.getHeight(), image.height);
        // A PNG saved without an alpha channel decodes as RGB, and would cover what lies beneath
        // it with a solid rectangle.
        EXPECT_EQ(decoded.getFormat(), juce::Image::ARGB);
        EXPECT_TRUE(anyVisiblePixel(decoded)) << "nothing drawn";
        // The editor reads them through the image cache: the same decoded size comes back.
        const auto cached = juce::ImageCache::getFromMemory(image.data, image.size);
        EXPECT_EQ(cached.getBounds(), decoded.getBounds());
    }
}

TEST(EmbeddedResources, EveryPngDecodesWithAlpha)
{
    // Takes in the images that drawnImages leaves out as well: 58 here against 31 there. Those
    // have no expected size, so only decoding and the alpha channel are checked.
    for (const auto& r : allResources())
    {
        if (!endsWith(r.name, "_png"))
            continue;
        SCOPED_TRACE(r.name);
        const auto decoded = decode(r.data, r.size);
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.getFormat(), juce::Image::ARGB);
    }
}

TEST(EmbeddedResources, PanelBackgroundCoversThePanelAtTwiceItsSize)
{
    const auto background = decode(PanelBackground::panelBackground_png, PanelBackground::panelBackground_pngSize);
    ASSERT_TRUE(background.isValid());
    // 1920 by 840 is twice 960 by 420. The panel is painted 444 high, so the background ends 24
    // units above its lower edge.
    EXPECT_EQ(background.getWidth(), 1920);
    EXPECT_EQ(background.getHeight(), 840);
    EXPECT_EQ(background.getFormat(), juce::Image::ARGB);
    // The panel is opaque where it is drawn: nothing of the window shows through.
    const juce::Image::BitmapData pixels(background, juce::Image::BitmapData::readOnly);
    // Every seventh pixel both ways is enough to find a clear area: 120 rows of 275 samples,
    // 33,000 reads instead of about 1.6 million. The first one that is not opaque ends the test
    // and prints its position.
    for (int y = 0; y < 840; y += 7)
        for (int x = 0; x < 1920; x += 7)
            ASSERT_EQ(pixels.getPixelColour(x, y).getAlpha(), 255) << x << "," << y;
}

TEST(EmbeddedResources, EverySvgParsesIntoADrawing)
{
    for (const auto& r : allResources())
    {
        if (!endsWith(r.name, "_svg") && !endsWith(r.name, "_svg2"))
            continue;
        SCOPED_TRACE(r.name);
        // The length is passed along, so the text does not depend on a terminating zero after the
        // embedded bytes.
        const auto xml = juce::parseXML(juce::String::fromUTF8(r.data, r.size));
        ASSERT_NE(xml, nullptr);
        const auto drawable = juce::Drawable::createFromSVG(*xml);
        ASSERT_NE(drawable, nullptr);
        // A document can be valid SVG and still hold no shapes, in which case a drawable comes
        // back but its bounds are empty.
        EXPECT_FALSE(drawable->getDrawableBounds().isEmpty());
    }
}

TEST(EmbeddedResources, LogoIsA133By22DrawingThatFillsItsBox)
{
    const auto xml = juce::parseXML(juce::String::fromUTF8(BinaryData::olLogoHeader_svg, BinaryData::olLogoHeader_svgSize));
    ASSERT_NE(xml, nullptr);
    auto drawable = juce::Drawable::createFromSVG(*xml);
    ASSERT_NE(drawable, nullptr);
    // Only a composite carries a content area, so the cast is needed to read the view box and not
    // just the extent of the shapes.
    auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->getContentArea(), juce::Rectangle<float>(0.0f, 0.0f, 133.0f, 22.0f));
    // Drawing within a box fits the extent of the shapes: it must be the whole view box, or
    // the wordmark would be stretched by how far its letters reach.
    EXPECT_EQ(drawable->getDrawableBounds(), juce::Rectangle<float>(0.0f, 0.0f, 133.0f, 22.0f));

    // Drawn as the panel draws it (78 x 24, stretched), the wordmark reaches across most of
    // the box: it is drawn as outlines, so no font is needed for it to appear.
    juce::Image image(juce::Image::ARGB, 78, 24, true);
    {
        juce::Graphics g(image);
        drawable->drawWithin(g, {0.0f, 0.0f, 78.0f, 24.0f}, juce::RectanglePlacement::stretchToFit, 0.8f);
    }
    // Starting values outside the image on the wrong sides: if no pixel passes the threshold, left
    // stays 78 and right stays -1, and both checks below fail.
    int left = 78, right = -1;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    // Opacity 0.8 brings a fully covered pixel to an alpha of about 204, so the threshold of 64
    // counts pixels covered by roughly a third or more and passes over faint edges.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 78; ++x)
            if (pixels.getPixelColour(x, y).getAlpha() > 64)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Together the two limits ask for a span of at least 69 of the 78 columns, from 4 to 72.
    EXPECT_LE(left, 4);
    EXPECT_GE(right, 72);
}

TEST(EmbeddedResources, ResizableCornerIsAnEightUnitDrawing)
{
    // Takes the raw bytes and finds out for itself whether they are a bitmap or an SVG. A bitmap
    // would come back as another kind of drawable, so the cast below also shows that the bytes
    // were read as a drawing.
    auto drawable = juce::Drawable::createFromImageData(BinaryData::resizableCorner_svg,
                                                        static_cast<size_t>(BinaryData::resizableCorner_svgSize));
    ASSERT_NE(drawable, nullptr);
    auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->getContentArea(), juce::Rectangle<float>(0.0f, 0.0f, 8.0f, 8.0f));
}

TEST(EmbeddedResources, FontsLoadAsTheirFamilyAndStyle)
{
    struct FontCase
    {
        const char* name;
        const char* data;
        int size;
        const char* family;
        const char* style;
    };
    const FontCase fonts[] = {
        {"LatoMedium_ttf", BinaryData::LatoMedium_ttf, BinaryData::LatoMedium_ttfSize, "Lato", "Medium"},
        {"LatoRegular_ttf", BinaryData::LatoRegular_ttf, BinaryData::LatoRegular_ttfSize, "Lato", "Regular"},
        {"HeeboLight_ttf", BinaryData::HeeboLight_ttf, BinaryData::HeeboLight_ttfSize, "Heebo", "Light"},
        {"HeeboRegular_ttf", BinaryData::HeeboRegular_ttf, BinaryData::HeeboRegular_ttfSize, "Heebo", "Regular"},
        {"HeeboMedium_ttf", BinaryData::HeeboMedium_ttf, BinaryData::HeeboMedium_ttfSize, "Heebo", "Medium"},
    };
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(f.name);
        // The typeface is made from the embedded bytes, so the test does not need the family to be
        // installed on the machine.
        const auto typeface = juce::Typeface::createSystemTypefaceFor(f.data, static_cast<size_t>(f.size));
        ASSERT_NE(typeface, nullptr);
        // Family and style are compared separately because the weights share a family: Heebo Light
        // and Heebo Medium differ only in the style.
        EXPECT_EQ(typeface->getName(), juce::String(f.family));
        EXPECT_EQ(typeface->getStyle(), juce::String(f.style));
        // The digits and the minus sign of the value boxes have outlines.
        const juce::Font font(typeface);
        EXPECT_GT(font.getStringWidthFloat("-12.5"), 0.0f);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions("8", glyphs, offsets);
        // Indexing an empty juce::Array gives 0 instead of failing, so without this the outline of
        // glyph 0 would be tested in place of the digit's.
        ASSERT_EQ(glyphs.size(), 1);
        juce::Path glyph;
        typeface->getOutlineForGlyph(glyphs[0], glyph);
        EXPECT_FALSE(glyph.isEmpty());
    }
}
