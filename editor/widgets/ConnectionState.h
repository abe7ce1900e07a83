#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// The head-tracking light: lit while a head-rotation publisher is active.
class ConnectionState : public juce::Component {
public:
    ConnectionState();

    void setConnected(bool connected); // repaints only on a change
    bool isConnected() const { return connected; }

    void paint(juce::Graphics&) override;

private:
    bool connected = false;
    juce::Image light;
};

} // namespace halvox
