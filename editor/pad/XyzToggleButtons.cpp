/*
 * Builds the view buttons: each constructor dresses its button with a look-and-feel that draws the
 * on-image, and each destructor detaches it again.
 */
#include "editor/pad/XyzToggleButtons.h"

#include <BinaryData.h>

namespace halvox {

XyzToggleButtonLookAndFeel::XyzToggleButtonLookAndFeel(const char* data, std::size_t size)
    : ToggleImageLookAndFeel(juce::ImageCache::getFromMemory(data, static_cast<int>(size)))
{
}

namespace {

// The button only refers to the look-and-feel and does not own it, so the object passed in has to
// outlive the button.
void dress(juce::ToggleButton& button, XyzToggleButtonLookAndFeel& lookAndFeel)
{
    button.setButtonText({});
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.setLookAndFeel(&lookAndFeel);
}

} // namespace

// One look-and-feel per button class, shared by every pad of the process.
XyToggleButton::XyToggleButton()
{
    // Created with the first button of this class and kept until the process exits.
    static XyzToggleButtonLookAndFeel lookAndFeel(BinaryData::xyPad_button_xy_on_png, BinaryData::xyPad_button_xy_on_pngSize);
    dress(*this, lookAndFeel);
}

// Detached before the base class is destroyed, so the component ends without a reference to the
// shared object.
XyToggleButton::~XyToggleButton() { setLookAndFeel(nullptr); }

XzToggleButton::XzToggleButton()
{
    static XyzToggleButtonLookAndFeel lookAndFeel(BinaryData::xyPad_button_xz_on_png, BinaryData::xyPad_button_xz_on_pngSize);
    dress(*this, lookAndFeel);
}

XzToggleButton::~XzToggleButton() { setLookAndFeel(nullptr); }

ZyToggleButton::ZyToggleButton()
{
    static XyzToggleButtonLookAndFeel lookAndFeel(BinaryData::xypad_button_zy_on_png, BinaryData::xypad_button_zy_on_pngSize);
    dress(*this, lookAndFeel);
}

ZyToggleButton::~ZyToggleButton() { setLookAndFeel(nullptr); }

} // namespace halvox
