#include "HostEditor.h"

#include "HostX11.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace halvox::hosttest {

namespace {

void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// A window as the display shows it, or an invalid image.
juce::Image capture(unsigned long window)
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (window == 0 || !captureWindow(window, width, height, pixels))
        return {};
    juce::Image image(juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(pixels[std::size_t(y * width + x)]));
    return image;
}

juce::Image capture(juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? capture(reinterpret_cast<unsigned long>(peer->getNativeHandle())) : juce::Image();
}

// Pixels that changed by more than the shade an edge takes when a shape moves by a hair
// (the host's write-back of a position leaves such round-off).
bool differs(juce::Colour a, juce::Colour b)
{
    const auto d = [](juce::uint8 p, juce::uint8 q) { return std::abs(int(p) - int(q)); };
    return std::max({d(a.getRed(), b.getRed()), d(a.getGreen(), b.getGreen()), d(a.getBlue(), b.getBlue())}) > 24;
}

juce::Rectangle<int> changedArea(const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < std::min(a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min(a.getWidth(), b.getWidth()); ++x)
            if (differs(a.getPixelAt(x, y), b.getPixelAt(x, y)))
                area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
    return area;
}

void writePng(const juce::Image& image, const juce::String& path)
{
    if (path.isEmpty() || !image.isValid())
        return;
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, stream);
}

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName(64) == name)
            return p;
    return nullptr;
}

} // namespace

void writeScaleFactor(double scale)
{
    const auto file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile("Orlem")
                          .getChildFile("HalvoxKorvo2")
                          .getChildFile("preferences.xml");
    file.getParentDirectory().createDirectory();
    juce::ValueTree preferences("Preferences");
    juce::ValueTree factor("scaleFactor");
    factor.setProperty("Value", scale, nullptr);
    preferences.addChild(factor, -1, nullptr);
    file.replaceWithText(preferences.toXmlString());
}

void runEditorScenario(juce::AudioPluginInstance& instance, const juce::String& picture, juce::StringPairArray& out)
{
    ignoreXErrors();
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
        if (editor == nullptr) {
            out.set("editor", "none");
            return;
        }
        editor->setTopLeftPosition(20, 20);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pump(700);
        const juce::String prefix = round == 0 ? "" : "reopened";
        out.set(prefix + "width", juce::String(editor->getWidth()));
        out.set(prefix + "height", juce::String(editor->getHeight()));
        if (round == 0) {
            const juce::Image before = capture(*editor);
            out.set("captured", before.isValid() ? "1" : "0");
            // The reverb switch's lit knob: bright on the panel, dimmed under the overlay.
            if (before.isValid())
                out.set("reverbSwitch", juce::String(before.getPixelAt(762, 27).getPerceivedBrightness(), 3));
            writePng(before, picture);
            // One parameter through the host interface: only its control is redrawn.
            if (auto* occlusion = parameterNamed(instance, "Occlusion")) {
                occlusion->setValueNotifyingHost(1.0f);
                pump(500);
                const juce::Image after = capture(*editor);
                const auto area = changedArea(before, after);
                out.set("occlusionChanged", juce::String(area.getX()) + "," + juce::String(area.getY()) + "," +
                                                juce::String(area.getWidth()) + "," +
                                                juce::String(area.getHeight()));
            }
        }
        editor->removeFromDesktop();
        instance.editorBeingDeleted(editor.get());
        editor.reset();
        pump(100);
    }
}

void runStandaloneScenario(const juce::String& app, const juce::String& picture, juce::StringPairArray& out)
{
    ignoreXErrors();
    juce::ChildProcess standalone;
    if (!standalone.start(juce::StringArray{app}, 0)) { // one argument: the path has spaces
        out.set("started", "0");
        return;
    }
    out.set("started", "1");
    int width = 0, height = 0;
    unsigned long window = 0;
    for (int i = 0; i < 100 && window == 0; ++i) {
        juce::Thread::sleep(100);
        window = findWindow("Halvox Korvo 2", width, height);
    }
    juce::Thread::sleep(1500); // the editor opens and paints
    window = findWindow("Halvox Korvo 2", width, height);
    out.set("found", window != 0 ? "1" : "0");
    out.set("width", juce::String(width));
    out.set("height", juce::String(height));
    const juce::Image view = capture(window);
    out.set("captured", view.isValid() ? "1" : "0");
    writePng(view, picture);
    out.set("running", standalone.isRunning() ? "1" : "0");
    standalone.kill();
}

} // namespace halvox::hosttest
