#include "editor/scaling/PreferenceHandler.h"

#include "editor/scaling/UiScaleSynchronizer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace halvox {

namespace {
const juce::Identifier preferencesTag("Preferences");
const juce::Identifier scaleFactorTag("scaleFactor");
const juce::Identifier valueTag("Value");
} // namespace

PreferenceHandler::PreferenceHandler(const juce::File& f) : file(f) {}

float PreferenceHandler::getScaleFactor() const
{
    const auto tree = juce::ValueTree::fromXml(file.loadFileAsString());
    // A missing child or property yields an empty var, which converts to 0 and is then rejected by
    // the range check.
    const float scale = float(tree.getChildWithName(scaleFactorTag).getProperty(valueTag));
    // A scale of 0, a negative, NaN or a huge value would give an invisible or absurd
    // window that every later instance would remember.
    if (!std::isfinite(scale) || scale < UiScaleSynchronizer::smallestScale ||
        scale > UiScaleSynchronizer::largestScale)
        return 1.0f;
    return scale;
}

void PreferenceHandler::setScaleFactor(float scale)
{
    juce::ValueTree tree(preferencesTag);
    juce::ValueTree child(scaleFactorTag);
    child.setProperty(valueTag, scale, nullptr);
    tree.appendChild(child, nullptr);
    // A new user has none of the folders yet. Where they cannot be made, or the write fails,
    // the scale is just not kept: the running windows go on with it.
    if (file.getParentDirectory().createDirectory().failed())
        return;
    file.replaceWithText(tree.toXmlString(), false, false, "\r\n");
}

std::string getPreferencesDirectory()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Orlem")
        .getFullPathName()
        .toStdString();
}

IPreferenceHandler& getPreferenceHandler()
{
    // Built on the first call only, so the path is fixed from then on.
    static PreferenceHandler handler(
        juce::File(juce::String::fromUTF8((getPreferencesDirectory() + "/HalvoxKorvo2/preferences.xml").c_str())));
    return handler;
}

} // namespace halvox
