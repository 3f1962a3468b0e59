/*
 * Feeds small project documents to the vylProjectManager singleton and checks what it takes from
 * them and what it falls back to. The fixture's Load wraps attributes and child elements in a
 * Project root, parses the text and hands the tree to the singleton, and the tests then read the
 * result back through Project(). That singleton is state shared by all loads within a test, and
 * many expectations rest on a later load starting again from the defaults instead of adding to the
 * earlier one.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScopedStoryServices.h"
#include "TestSupport.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "script/ASVariant.h"
#include "story/vylProjectManager.h"

namespace {

class ProjectManager : public ::testing::Test {
protected:
    // Loads a document whose root carries the given attributes and children.
    bool Load(const std::string& attributes, const std::string& children = "") {
        // The document is a local that is gone once this returns, so whatever the manager needs
        // later, such as the memory it restores before a play, must be held by the manager itself.
        qrXML xml;
        // An ASSERT macro needs a function returning void, so a parse failure is only recorded
        // here and the load still goes ahead.
        EXPECT_TRUE(xml.Parse("<Project " + attributes + ">" + children + "</Project>"));
        return vylProjectManager::Instance()->Load(&xml);
    }
    static vylProjectManager& Project() { return *vylProjectManager::Instance(); }

    test::ScopedStoryServices services;
};

// Ends in a space so that a test can append further attributes directly behind it.
constexpr const char* kType = "type=\"Vyloria Visual Novel\" ";

TEST_F(ProjectManager, RefusesOtherFilesAndNewerVersionsKeepingTheDefaults) {
    test::LogCapture log;
    // The type must match to the letter: missing or in lower case, the file is turned down. This
    // happens without a log line, unlike the refusal for a newer version below.
    EXPECT_FALSE(Load("name=\"N\""));
    EXPECT_FALSE(Load("type=\"vyloria visual novel\" name=\"N\""));
    EXPECT_EQ(Project().GetName(), "Untitled");
    EXPECT_TRUE(log.messages.empty());

    // The refused file carries a name and a canvas size of its own, so "Untitled" and 800
    // afterwards show that neither was applied before the version was turned down. 1.8 is still
    // accepted below.
    EXPECT_FALSE(
        Load(std::string(kType) + "version=\"1.9\" name=\"N\"", "<Settings canvas-size=\"1280,720\"/>"));
    EXPECT_TRUE(log.Contains("Load project: Unknown file version of project"));
    EXPECT_EQ(Project().GetName(), "Untitled");
    EXPECT_EQ(Project().GetCanvasWidth(), 800);

    EXPECT_TRUE(Load(std::string(kType) + "version=\"1.8\" name=\"N\""));
    EXPECT_EQ(Project().GetName(), "N");
    // A missing version is accepted too, and the name goes back from "N" to "Untitled" because a
    // load does not keep what the last one set.
    EXPECT_TRUE(Load(kType));
    EXPECT_EQ(Project().GetName(), "Untitled");
    EXPECT_FALSE(Project().Load(nullptr));
}

TEST_F(ProjectManager, CanvasSizeIsLimitedAndFallsBackOnUnusableSides) {
    // Each side is handled on its own: "5000,600" limits the width to 4096 and keeps 600.
    // Fractions are cut off, so 1023.9 gives 1023, while 0.5 becomes 0 and falls back to 800 just
    // as 0 and -5 do. A lone "640" is not taken as a width; both sides stay at their defaults.
    struct Case {
        const char* size;
        int width, height;
    } cases[] = {{"1280,720", 1280, 720}, {"5000,600", 4096, 600},     {"0,600", 800, 600},
                 {"-5,600", 800, 600},    {"1023.9,767.9", 1023, 767}, {"0.5,600", 800, 600},
                 {"abc", 800, 600},       {"1e30,1e30", 4096, 4096},   {"640", 800, 600}};
    for (const Case& c : cases) {
        // The order of the cases matters a little: "0,600" follows a width of 4096, so getting 800
        // shows a fallback to the default and not to the previous value.
        ASSERT_TRUE(Load(kType, std::string("<Settings canvas-size=\"") + c.size + "\"/>")) << c.size;
        EXPECT_EQ(Project().GetCanvasWidth(), c.width) << c.size;
        EXPECT_EQ(Project().GetCanvasHeight(), c.height) << c.size;
    }
    ASSERT_TRUE(Load(kType, "<Settings/>"));
    EXPECT_EQ(Project().GetCanvasWidth(), 800);
}

TEST_F(ProjectManager, ReadsPlayerSettingsMetaMemoryAndAssets) {
    // The attribute names are spelled as the loader reads them, default-actor-trantision included.
    // The repeated author, the nameless Meta and the unnamed assets are there for the edge cases
    // checked below.
    ASSERT_TRUE(Load(kType,
                     "<Settings default-actor-trantision=\"3\" default-menu-style=\"Round\" "
                     "default-text-speed=\"40\" enable-skipping=\"false\" enable-autoplay=\"0\" "
                     "step-key=\"13\" skip-key=\"306\" auto-key=\"66\" skip-speed=\"4\" skip-mode=\"1\"/>"
                     "<Meta name=\"author\">First</Meta><Meta name=\"genre\">Mystery</Meta>"
                     "<Meta name=\"author\">Second</Meta><Meta>nameless</Meta>"
                     "<Memory><Variable name=\"gold\">10</Variable></Memory>"
                     "<Counter><Asset name=\"texture.bg\" count=\"2\"/><Asset count=\"9\"/></Counter>"
                     "<ProjectAssets><Asset name=\"texture.logo\"/><Asset/></ProjectAssets>"));
    const vylPlayerSettings& s = Project().GetPlayerSettings();
    EXPECT_EQ(s.defaultActorTransition, 3);
    EXPECT_EQ(s.defaultMenuStyle, "Round");
    EXPECT_EQ(s.defaultTextSpeed, 40);
    // Both spellings of off are covered, "false" here and "0" for autoplay.
    EXPECT_FALSE(s.enableSkipping);
    EXPECT_FALSE(s.enableAutoplay);
    EXPECT_EQ(s.stepKey, 13);
    EXPECT_EQ(s.skipKey, 306);
    EXPECT_EQ(s.autoKey, 66);
    EXPECT_EQ(s.skipSpeed, 4);
    EXPECT_EQ(s.skipMode, 1);

    // The author is kept apart from the other meta entries, and the last one given wins. With the
    // nameless entry dropped as well, only "genre" is left to count.
    EXPECT_EQ(Project().GetAuthor(), "Second");
    std::string text;
    EXPECT_FALSE(Project().GetMeta("author", text));
    ASSERT_TRUE(Project().GetMeta("genre", text));
    EXPECT_EQ(text, "Mystery");
    EXPECT_EQ(Project().GetMetaEntries().size(), 1u);
    Project().RemoveMeta("genre");
    EXPECT_FALSE(Project().GetMeta("genre", text));

    // With false the lookup does not create a missing variable, so a null result means that the
    // load did not bring it.
    ASSERT_NE(Project().GetGameMemory().GetVariable("gold", false), nullptr);
    EXPECT_EQ(Project().GetGameMemory().GetVariable("gold", false)->AsInt(), 10);

    // An unnamed counter is dropped, so only "texture.bg" remains, whereas the list of project
    // assets keeps its unnamed entry.
    EXPECT_EQ(Project().GetAssetCounters().size(), 1u);
    EXPECT_EQ(Project().GetProjectAssets().size(), 2u); // the unnamed one is kept
    // Type and name are joined into the key "texture.bg", so the 2 from the file and the 3 added
    // here make 5.
    EXPECT_EQ(Project().AddAssetUse("bg", "texture", 3), 5);
    // An asset listed under ProjectAssets is not counted: the call answers 1 whatever amount is
    // passed, and no counter appears for it.
    EXPECT_EQ(Project().AddAssetUse("logo", "texture", 3), 1);
    EXPECT_EQ(Project().GetProjectAssets().count("texture.logo"), 1u);
    EXPECT_EQ(Project().GetAssetCounters().count("texture.logo"), 0u);

    // A second load starts from the defaults.
    ASSERT_TRUE(Load(kType));
    EXPECT_EQ(Project().GetPlayerSettings().skipKey, 308);
    EXPECT_EQ(Project().GetPlayerSettings().defaultTextSpeed, -1);
    EXPECT_TRUE(Project().GetPlayerSettings().enableSkipping);
    EXPECT_EQ(Project().GetAuthor(), "");
    EXPECT_EQ(Project().GetGameMemory().GetVariable("gold", false), nullptr);
}

// Play starts from the project's memory every time, whatever the last play left in it.
TEST_F(ProjectManager, InitialMemoryComesBackAfterPlayChangedIt) {
    ASSERT_TRUE(Load(kType, "<Memory><Variable name=\"gold\">10</Variable></Memory>"));
    // This reference is used again after the second Load below, so loading has to refill the same
    // memory object and not put another in its place.
    vylGameMemoryManager& memory = Project().GetGameMemory();
    memory.GetVariable("gold", false)->SetString("3");
    memory.GetVariable("extra", true)->SetString("x");
    // Stands for a play that stopped inside a scope; the restore must also bring the scope count
    // back to 1.
    memory.PushScope();
    Project().RestoreInitialMemory();
    EXPECT_EQ(memory.GetScopeCount(), 1);
    ASSERT_NE(memory.GetVariable("gold", false), nullptr);
    EXPECT_EQ(memory.GetVariable("gold", false)->AsString(), "10");
    EXPECT_EQ(memory.GetVariable("extra", false), nullptr);

    // A project without "Memory" starts empty.
    ASSERT_TRUE(Load(kType));
    memory.GetVariable("gold", true);
    Project().RestoreInitialMemory();
    EXPECT_EQ(memory.GetVariable("gold", false), nullptr);
}

TEST_F(ProjectManager, CountsAssetUses) {
    EXPECT_EQ(Project().AddAssetUse("bg", "texture", 3), 3);
    EXPECT_EQ(Project().AddAssetUse("bg", "texture", 2), 5);
    // Keys are case-sensitive, so "BG" starts a count of its own at 1 instead of raising the 5 of
    // "bg".
    EXPECT_EQ(Project().AddAssetUse("BG", "texture", 1), 1);
    // A count from the file at the top of the range saturates instead of overflowing.
    ASSERT_TRUE(Load(kType, "<Counter><Asset name=\"audio.x\" count=\"2147483647\"/></Counter>"));
    EXPECT_EQ(Project().AddAssetUse("x", "audio", 5), 2147483647);
}

TEST_F(ProjectManager, ProjectIdComesFromTheFileOrStablyFromTheContent) {
    ASSERT_TRUE(Load(std::string(kType) + "uid=\"123\""));
    EXPECT_EQ(Project().GetProjectId(), 123);

    // Without "uid": the same content gives the same id in every run, other content another.
    const std::string story = "<Story><Chapter name=\"c\"/></Story>";
    ASSERT_TRUE(Load(std::string(kType) + "name=\"A\"", story));
    const int id = Project().GetProjectId();
    EXPECT_NE(id, -1);
    EXPECT_GE(id, 0);
    win32::srand(99); // not drawn at random
    // With the manager destroyed, the id cannot be one remembered from the first load; it has to
    // be worked out from the document again.
    vylProjectManager::Destroy();
    ASSERT_TRUE(Load(std::string(kType) + "name=\"A\"", story));
    EXPECT_EQ(Project().GetProjectId(), id);
    // Only the root's name differs here, and only a chapter's name in the next load, so both
    // attributes and nested elements must feed the id.
    ASSERT_TRUE(Load(std::string(kType) + "name=\"B\"", story));
    EXPECT_NE(Project().GetProjectId(), id);
    ASSERT_TRUE(Load(std::string(kType) + "name=\"A\"", "<Story><Chapter name=\"d\"/></Story>"));
    EXPECT_NE(Project().GetProjectId(), id);

    // Nothing loaded: drawn once, then kept for the run.
    Project().Reset();
    const int drawn = Project().GetProjectId();
    EXPECT_NE(drawn, -1);
    EXPECT_EQ(Project().GetProjectId(), drawn);
}

} // namespace
