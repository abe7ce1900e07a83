#pragma once

#include "plugin/HostParameters.h"
#include "plugin/XYPadState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace halvox {

// The names in the saved state.
struct StateIdentifiers {
    juce::Identifier tag{"HALVOXPLUGINSTATE"};
    juce::Identifier xyPadZoom{"xyPadZoom"};
    juce::Identifier xyPadView{"xyPadView"};
    juce::Identifier outputMode{"OutputMode"};
};

// Number texts of the state. Both are independent of the process's locale.
// A normalised value: precision 20, default notation (0.1f gives 0.10000000149011611938).
juce::String formatNormalisedValue(float value);
// A double as JUCE's XmlElement writes a double attribute.
juce::String formatXmlDouble(double value);

// "OutputMode" holds the generic format f as (f + 0.4) / 100, computed in float.
float outputModeValue(int format);
// The format of such a value: int(value x 100) in float, truncated; -1 for a value no
// format can have (not finite, or beyond any int).
int outputFormatOfValue(float value);

// Whether an identifier names an output format (binaural, ambiX, FuMa, stereo or a layout).
bool isKnownOutputFormat(int format);

// The state element that getStateInformation writes. loaded, when given, is the last
// accepted state: its attribute text is kept where it is a plain number that loads as the
// value held now, so loading and saving an unchanged project gives the same blob.
std::unique_ptr<juce::XmlElement> createStateElement(const StateIdentifiers& ids, const std::vector<ParameterKey>& keys,
                                                     int genericFormat, XYPadState xyPad,
                                                     const juce::XmlElement* loaded);

// The element of a blob when it is ours: JUCE's binary XML framing around a text that is
// exactly one element with our tag and attributes (see readStateElement), else null.
std::unique_ptr<juce::XmlElement> parseStateBlob(const StateIdentifiers& ids, const void* data, int size);

// What loading takes from an accepted element; every value is made safe first.
// The normalised value for one parameter: the saved text, the default when it is
// missing or not finite, clamped to 0..1.
float loadedNormalisedValue(const juce::XmlElement& state, const ParameterKey& key);
// The generic output format; binaural when "OutputMode" is missing or names no format.
int loadedOutputFormat(const StateIdentifiers& ids, const juce::XmlElement& state);
// The XY-pad state: missing values keep the current ones, zoom is held to 0..4 and the
// view to 0..2.
XYPadState loadedXYPadState(const StateIdentifiers& ids, const juce::XmlElement& state, XYPadState current);

constexpr std::uint32_t xyPadZoomSteps = 5;
constexpr std::uint32_t xyPadViews = 3;

} // namespace halvox
