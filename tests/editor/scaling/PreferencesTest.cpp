#include "editor/kit/Factory.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace halvox;

// A preferences file in a folder of its own under the test's HOME.
class Preferences : public testing::Test {
protected:
    void SetUp() override
    {
        // Picking a name that does not exist yet keeps leftovers of an earlier run out of the
        // test.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("halvox-preferences", "", false);
        ASSERT_TRUE(folder.createDirectory());
        file = folder.getChildFile("preferences.xml");
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
    juce::File file;
};

TEST_F(Preferences, WriteThenReadGivesTheScaleInTheFileFormat)
{
    PreferenceHandler handler(file);
    // Constructing the handler must not create the file; only a write does.
    EXPECT_FALSE(handler.exists());
    handler.setScaleFactor(1.25f);
    ASSERT_TRUE(handler.exists());
    // 1.25 is exact in binary, so the trip through text can be compared without a tolerance.
    EXPECT_EQ(handler.getScaleFactor(), 1.25f);

    const juce::String text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(text.contains("\r\n"));
    // With the CRLF pairs removed, a remaining newline would be a bare one, so this rules out
    // mixed line endings.
    EXPECT_FALSE(text.replace("\r\n", "").contains("\n"));
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Preferences");
    ASSERT_EQ(xml->getNumChildElements(), 1);
    EXPECT_EQ(xml->getChildElement(0)->getTagName(), "scaleFactor");
    EXPECT_EQ(xml->getChildElement(0)->getDoubleAttribute("Value"), 1.25);
}

// A damaged or hostile file must not give a scale that hides or explodes the window.
TEST_F(Preferences, OnlyFiniteScalesOfTheWindowRangeAreRead)
{
    struct Case {
        const char* name;
        std::string content;
        float expected;
    };
    // Puts the text into the attribute unchanged, so rows built with it differ in the value alone.
    const auto withValue = [](const std::string& v) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Preferences>\r\n  <scaleFactor Value=\"" + v +
               "\"/>\r\n</Preferences>\r\n";
    };
    // Both ends of 0.75 to 1.5 are accepted, and a value outside gives 1.0 instead of the nearest
    // limit: 1.51 reads as 1.0, not 1.5. 1e30 fits a float but 1e60 does not, so the two reach the
    // range check differently. 1.1458333 (1100/960) comes back without rounding to a step, and the
    // root's tag name does not matter.
    const Case cases[] = {
        {"empty", "", 1.0f},
        {"not xml", "\x01\x02garbage<<", 1.0f},
        {"no child", "<Preferences/>", 1.0f},
        {"no value", "<Preferences><scaleFactor/></Preferences>", 1.0f},
        {"text", withValue("large"), 1.0f},
        {"zero", withValue("0"), 1.0f},
        {"negative", withValue("-1.25"), 1.0f},
        {"nan", withValue("nan"), 1.0f},
        {"infinite", withValue("inf"), 1.0f},
        {"huge", withValue("1e30"), 1.0f},
        {"beyond float", withValue("1e60"), 1.0f},
        {"just below", withValue("0.74"), 1.0f},
        {"just above", withValue("1.51"), 1.0f},
        {"smallest", withValue("0.75"), 0.75f},
        {"largest", withValue("1.5"), 1.5f},
        {"between steps", withValue("1.1458333"), 1.1458333f},
        {"other root", "<Other><scaleFactor Value=\"1.25\"/></Other>", 1.25f},
    };
    // One handler serves every row, so a value cached from an earlier read would fail the next
    // row.
    PreferenceHandler handler(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file.replaceWithText(juce::String::fromUTF8(c.content.c_str())));
        EXPECT_EQ(handler.getScaleFactor(), c.expected);
    }
}

TEST_F(Preferences, AFolderInPlaceOfTheFileReadsAsOne)
{
    // The folder takes the very path of the file: it counts as existing, yet reading it must still
    // end in the fallback.
    ASSERT_TRUE(file.createDirectory());
    PreferenceHandler handler(file);
    EXPECT_TRUE(handler.exists());
    EXPECT_EQ(handler.getScaleFactor(), 1.0f);
}

// A new user has neither the file nor its folders: the first write makes them.
TEST_F(Preferences, WriteMakesTheMissingFolders)
{
    const juce::File deep = folder.getChildFile("Orlem").getChildFile("HalvoxKorvo2").getChildFile("preferences.xml");
    PreferenceHandler handler(deep);
    handler.setScaleFactor(1.25f);
    ASSERT_TRUE(deep.existsAsFile());
    EXPECT_EQ(handler.getScaleFactor(), 1.25f);
    handler.setScaleFactor(0.75f); // and the folders, now there, are used as they are
    EXPECT_EQ(handler.getScaleFactor(), 0.75f);
}

// A file where a folder should be: the folders cannot be made. The write leaves that file
// as it was and throws nothing; the scale still goes round the running instance.
TEST_F(Preferences, AWriteThatCannotMakeItsFolderChangesNothingElse)
{
    const juce::File blocker = folder.getChildFile("Orlem");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    const juce::File file = blocker.getChildFile("HalvoxKorvo2").getChildFile("preferences.xml");
    PreferenceHandler handler(file);
    EXPECT_NO_THROW(handler.setScaleFactor(1.5f));
    EXPECT_FALSE(handler.exists());
    EXPECT_EQ(handler.getScaleFactor(), 1.0f);
    EXPECT_TRUE(blocker.existsAsFile());
    EXPECT_EQ(blocker.loadFileAsString(), "not a folder");

    Factory factory;
    PersistentPropertySet properties(factory);
    std::unique_ptr<ISynchronizer> sync;
    factory.createPreferenceSynchronizer(sync, properties, handler);
    float heard = 0.0f;
    struct Heard : IFloatValue::Listener {
        float& into;
        explicit Heard(float& f) : into(f) {}
        void valueChanged(float v) override { into = v; }
    } listener(heard);
    properties.getUiScale().addListener(&listener);
    EXPECT_NO_THROW(properties.getUiScale().set(1.25f));
    EXPECT_EQ(properties.getUiScale().get(), 1.25f);
    EXPECT_EQ(heard, 1.25f);
    properties.getUiScale().removeListener(&listener);
    EXPECT_FALSE(handler.exists());
}

TEST_F(Preferences, SynchroniserReadsOnceOrWritesTheCurrentScaleThenWritesEveryChange)
{
    Factory factory;
    PreferenceHandler handler(file);
    {
        // First lifetime: there is no file yet, so creating the synchroniser stores the property's
        // current value.
        PersistentPropertySet properties(factory);
        EXPECT_EQ(properties.getUiScale().get(), 1.0f);
        std::unique_ptr<ISynchronizer> sync;
        factory.createPreferenceSynchronizer(sync, properties, handler);
        ASSERT_TRUE(handler.exists()); // written with the current 1.0
        EXPECT_EQ(handler.getScaleFactor(), 1.0f);

        // The file is checked right after the set, so the write has to happen within the call.
        properties.getUiScale().set(1.25f);
        EXPECT_EQ(handler.getScaleFactor(), 1.25f);
    }
    {
        // Second lifetime: a new property set meets a file holding 1.25, and now the file wins
        // over the property's own value.
        PersistentPropertySet properties(factory);
        std::unique_ptr<ISynchronizer> sync;
        factory.createPreferenceSynchronizer(sync, properties, handler);
        EXPECT_EQ(properties.getUiScale().get(), 1.25f); // read back
        // Destroying the synchroniser must end its listening. 0.75 is a valid scale, so an
        // unchanged 1.25 in the file shows that nothing was written.
        sync.reset();
        properties.getUiScale().set(0.75f);
        EXPECT_EQ(handler.getScaleFactor(), 1.25f); // no longer written
    }
}

TEST(PreferencesLocation, FileLivesUnderTheUsersApplicationDataFolder)
{
    const juce::String home = juce::File("~").getFullPathName();
    const std::string folder = getPreferencesDirectory();
    // The expected path has no trailing separator, so callers must add one before a file name.
    EXPECT_EQ(folder, (home + "/.config/Orlem").toStdString());
    // The test binary runs with HOME in a temporary folder.
    EXPECT_NE(home, juce::String(std::getenv("USER") ? std::string("/home/") + std::getenv("USER") : "/root"));
}

} // namespace
