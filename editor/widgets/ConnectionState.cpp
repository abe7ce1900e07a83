/*
 * Draws the light image into a fixed 72 by 24 rectangle while the connected flag is set, and
 * nothing otherwise; the flag starts out false.
 */
#include "editor/widgets/ConnectionState.h"

#include <BinaryData.h>

namespace halvox {

ConnectionState::ConnectionState()
    : light(juce::ImageCache::getFromMemory(BinaryData::buttonD_Pomrel_light_png, BinaryData::buttonD_Pomrel_light_pngSize))
{
    setWantsKeyboardFocus(false);
}

void ConnectionState::setConnected(bool on)
{
    if (on == connected)
        return;
    connected = on;
    repaint();
}

void ConnectionState::paint(juce::Graphics& g)
{
    if (connected)
        g.drawImage(light, juce::Rectangle<float>(0.0f, 0.0f, 72.0f, 24.0f));
}

} // namespace halvox
