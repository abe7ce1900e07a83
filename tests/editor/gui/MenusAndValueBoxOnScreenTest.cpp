#include "support/Contrast.h"
#include "support/HostWrites.h"
#include "support/PictureFile.h"
#include "support/WindowProcessor.h"

#include "editor/widgets/ComboBoxes.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The open pop-up menus and a value box being typed into, on the virtual display as a user
// sees them: what the window really draws must read, and the pictures (a contact sheet of
// both menus and the box) are there to be looked at.

namespace {

using namespace halvox;
using R = juce::Rectangle<int>;

void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

constexpr int tolerance = 3;

// The pixels of an image near a colour, and the rectangle around them.
struct Found {
    int count = 0;
    R bounds;
};

Found find(const juce::Image& image, juce::Colour colour)
{
    Found f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test::nearlySame(image.getPixelAt(x, y), colour, tolerance)) {
                f.bounds = f.count++ == 0 ? R(x, y, 1, 1) : f.bounds.getUnion(R(x, y, 1, 1));
            }
    return f;
}

class OnScreen : public ::testing::Test {
protected:
    OnScreen() { boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory"); }
    ~OnScreen() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runLoop(50);
        if (editor != nullptr) {
            processor.editorBeingDeleted(editor);
            delete editor;
        }
    }

    void open()
    {
        processor.prepare();
        editor = processor.openEditor();
        ASSERT_NE(editor, nullptr);
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        editor->toFront(true);
        runLoop(150);
        editor->timerCallback();
    }

    // Opens a box's menu, moves the highlight one item down with the keyboard, as a user
    // does, and takes what the menu window draws.
    juce::Image openMenu(juce::ComboBox& box, float scale)
    {
        std::vector<juce::Component*> before;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.push_back(desktop.getComponent(i));
        box.showPopup();
        // The menu window comes up in its own time (later under the sanitizers). The desktop
        // is read right after the loop ran: a window found before it may be gone after it.
        juce::Component* menu = nullptr;
        for (int waited = 0; menu == nullptr && waited < 2000; waited += 50) {
            runLoop(waited == 0 ? 200 : 50);
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (std::find(before.begin(), before.end(), desktop.getComponent(i)) == before.end())
                    menu = desktop.getComponent(i);
        }
        if (menu == nullptr)
            return {};
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        runLoop(100);
        return menu->createComponentSnapshot(menu->getLocalBounds(), true, scale);
    }

    test::WindowProcessor processor;
    korvo::AudioProcessorEditorKorvo* editor = nullptr;
};

// In both menus: the items, the one under the keyboard's highlight and the greyed-out
// formats a two-channel host cannot play are each drawn in their colour and read.
TEST_F(OnScreen, OpenMenusDrawEveryKindOfItemReadably)
{
    if (processor.folder.empty())
        GTEST_SKIP() << "no data files (HALVOX_TEST_DATA_DIR)";
    open();
    auto& p = editor->getPanel();
    test::hostSets(processor, "VirtualAcoustics", 5.0f); // "Medium Recording Hall"
    editor->timerCallback();

    struct Menu {
        std::string name;
        juce::ComboBox* box;
        bool hasGreyedItems;
    };
    const Menu menus[] = {{"format", &p.outputCombo, true}, {"room", &p.roomMenu, false}};
    std::vector<juce::Image> shots;
    for (const auto& m : menus) {
        SCOPED_TRACE(m.name);
        const juce::Image shot = openMenu(*m.box, 2.0f);
        ASSERT_TRUE(shot.isValid());
        auto& look = m.box->getLookAndFeel();
        const auto menuColour = look.findColour(juce::PopupMenu::backgroundColourId);
        const auto lit = test::over(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), menuColour);

        // The highlighted item is the one block of its colour; its text is the highlight's.
        const Found highlight = find(shot, lit);
        ASSERT_GT(highlight.count, 0);
        const auto drawn = test::measureText(shot, highlight.bounds);
        EXPECT_TRUE(test::nearlySame(drawn.background, lit, tolerance)) << drawn.background.toDisplayString(false);
        EXPECT_TRUE(test::nearlySame(drawn.text, look.findColour(juce::PopupMenu::highlightedTextColourId), tolerance))
            << drawn.text.toDisplayString(false);
        EXPECT_GE(drawn.ratio(), test::minimumTextContrast);

        // The others are in the item colour, greyed-out ones in theirs.
        EXPECT_GT(find(shot, look.findColour(juce::PopupMenu::textColourId)).count, 100);
        EXPECT_EQ(find(shot, look.findColour(ComboBoxLookAndFeel::inactiveTextColourId)).count > 100, m.hasGreyedItems);
        shots.push_back(shot);
        juce::PopupMenu::dismissAllActiveMenus();
        runLoop(100);
    }

    // The "occlusion" box being typed into: the whole value is selected at first.
    auto& label = *dynamic_cast<juce::Label*>(p.occlusion.getTextBox().getChildComponent(0));
    label.showEditor();
    auto* typing = label.getCurrentTextEditor();
    ASSERT_NE(typing, nullptr);
    // The focus comes back from the X server in its own time, too.
    for (int waited = 0; !typing->hasKeyboardFocus(true) && waited < 2000; waited += 10)
        runLoop(10);
    ASSERT_TRUE(typing->hasKeyboardFocus(true)) << "the editor must have the focus, as it has under the pointer";
    const float boxScale = 4.0f;
    const R boxArea = editor->getLocalArea(&p.occlusion.getTextBox(), p.occlusion.getTextBox().getLocalBounds()).expanded(40, 12);
    const juce::Image box = editor->createComponentSnapshot(boxArea, true, boxScale);
    const R selection = editor->getLocalArea(typing, typing->getTextBounds({0, typing->getTotalNumChars()}).getBounds());
    const auto drawn = test::measureText(box, ((selection - boxArea.getPosition()).toFloat() * boxScale).toNearestInt());
    EXPECT_TRUE(test::nearlySame(drawn.background, typing->findColour(juce::TextEditor::highlightColourId), tolerance))
        << drawn.background.toDisplayString(false);
    EXPECT_TRUE(test::nearlySame(drawn.text, typing->findColour(juce::TextEditor::highlightedTextColourId), tolerance))
        << drawn.text.toDisplayString(false);
    EXPECT_GE(drawn.ratio(), test::minimumTextContrast);
    const juce::Image window = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    label.hideEditor(true);

    EXPECT_TRUE(test::writePicture(shots[0], "menu-format-open.png"));
    EXPECT_TRUE(test::writePicture(shots[1], "menu-room-open.png"));
    EXPECT_TRUE(test::writePicture(box, "value-box-typing.png"));

    // The contact sheet: both menus at twice their size, the box at four times, the window.
    const int gap = 24, caption = 32;
    const int top = gap + caption;
    const int menusWidth = shots[0].getWidth() + gap + shots[1].getWidth();
    const int width = gap + std::max(menusWidth + gap + box.getWidth(), window.getWidth()) + gap;
    const int menusHeight = std::max(shots[0].getHeight(), shots[1].getHeight());
    const int height = top + std::max(menusHeight, box.getHeight()) + gap + caption + window.getHeight() + gap;
    juce::Image sheet(juce::Image::RGB, width, height, true);
    {
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(16, 24, 28));
        g.setColour(juce::Colours::lightgrey);
        g.setFont(20.0f);
        int x = gap;
        const char* captions[] = {"FORMAT, two output channels (x2)", "ROOM TYPE (x2)"};
        for (int i = 0; i < 2; ++i) {
            g.drawText(captions[i], x, gap, shots[std::size_t(i)].getWidth(), caption - 6, juce::Justification::centredLeft);
            g.drawImageAt(shots[std::size_t(i)], x, top);
            x += shots[std::size_t(i)].getWidth() + gap;
        }
        g.drawText("OCCLUSION being typed (x4)", x, gap, box.getWidth(), caption - 6, juce::Justification::centredLeft);
        g.drawImageAt(box, x, top);
        const int windowTop = top + std::max(menusHeight, box.getHeight()) + gap;
        g.drawText("the window while typing", gap, windowTop, window.getWidth(), caption - 6, juce::Justification::centredLeft);
        g.drawImageAt(window, gap, windowTop + caption);
    }
    EXPECT_TRUE(test::writePicture(sheet, "menus-and-value-box.png"));
}

} // namespace
