#include "HostEditor.h"

#include "HostX11.h"

#include "support/Painting.h"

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

// The window once two views 60 ms apart agree (two seconds at most).
juce::Image settled(juce::Component& window)
{
    juce::Image view = capture(window);
    for (int i = 0; i < 33; ++i) {
        pump(60);
        juce::Image next = capture(window);
        if (test::sameImages(view, next))
            break;
        view = next;
    }
    return view;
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

void runEditorScenario(juce::AudioPluginInstance& instance, const Scenario& scenario, juce::StringPairArray& out)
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
            const juce::Image before = settled(*editor);
            out.set("captured", before.isValid() ? "1" : "0");
            // The reverb switch's lit knob: bright on the panel, dimmed under the overlay.
            if (before.isValid())
                out.set("reverbSwitch", juce::String(before.getPixelAt(762, 27).getPerceivedBrightness(), 3));
            writePng(before, juce::String(scenario.picture));
            // One parameter at a time through the host interface, each shown at the window's
            // next refresh: the host hands the value on at 60 Hz, the window's timer runs at
            // 30 Hz, and the repaint reaches the display after that. On a busy machine that
            // can take longer, so the view is taken once it has stopped changing: a late
            // refresh must not land in the next write's view.
            const juce::File frames(juce::String(scenario.frames));
            const auto writes = juce::StringArray::fromTokens(juce::String(scenario.writes), "|", "");
            if (!writes.isEmpty())
                writePng(before, frames.getChildFile("0.png").getFullPathName());
            int done = 0;
            for (const auto& write : writes) {
                auto* parameter = parameterNamed(instance, write.upToLastOccurrenceOf("=", false, false));
                if (parameter == nullptr)
                    break;
                parameter->setValueNotifyingHost(write.fromLastOccurrenceOf("=", false, false).getFloatValue());
                pump(150);
                writePng(settled(*editor), frames.getChildFile(juce::String(++done) + ".png").getFullPathName());
            }
            out.set("writesDone", juce::String(done));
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
    // Once the view has stopped changing: on a busy machine the editor opens later.
    juce::Image view = capture(window);
    for (int i = 0; i < 25; ++i) {
        juce::Thread::sleep(200);
        juce::Image next = capture(window);
        if (test::sameImages(view, next))
            break;
        view = next;
    }
    out.set("captured", view.isValid() ? "1" : "0");
    writePng(view, picture);
    out.set("running", standalone.isRunning() ? "1" : "0");
    standalone.kill();
}

} // namespace halvox::hosttest
