// Screens opened over the story: the enter and leave animations of each transition type on the
// screen's root, screens without a time, covered screens brought back, exclusive screens, the
// next screen becoming current while the closed one fades, and the editor's sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "core/qrDebug.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylProjectManager.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

// The default canvas is 800 x 600.
constexpr float kCx = 400.0f;
// Half of the canvas height. Together with kCx it is where a screen's root rests once it is fully
// shown.
constexpr float kCy = 300.0f;

// Members are destroyed in reverse order: the story goes first, then the stage that held its
// container, and the services last. The destructor closes the screens before that, while all of
// these still exist.
class ScreenPageTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    ScreenPageTest() { vylProjectManager::Instance(); }
    ~ScreenPageTest() override {
        story.CloseAllScreens();
        story.Reset();
        qrDebug::Destroy();
    }
    // Screens "A" (uid 60), "B" (61) and the exclusive "X" (62), all with this transition, and
    // a new container to open them in.
    void ReadScreens(int type, const std::string& time = "1") {
        // An empty time leaves the attribute out altogether, which is how a test gets a screen
        // that was read without one.
        const std::string attributes = " transition=\"" + std::to_string(type) + "\"" +
                                       (time.empty() ? "" : " transition-time=\"" + time + "\"");
        qrXML xml = Parse("<Story><Screens><Screen name=\"A\" uid=\"60\"" + attributes +
                          "><Scene><Layer><Group name=\"Panel\"/></Layer></Scene></Screen>"
                          "<Screen name=\"B\" uid=\"61\"" +
                          attributes + "/><Screen name=\"X\" uid=\"62\" exclusive=\"true\"" + attributes +
                          "/></Screens></Story>");
        story.ReadStructure(&xml); // closes the screens, container and all
        // Reading the structure removed the old container, so each read has to be followed by a
        // new one before a screen can open.
        story.CreateScreenContainer(&stage);
    }
    // The cast is unchecked, so the uid must be that of a screen: 60, 61 or 62.
    vylScreenPage* Screen(std::int32_t uid) const {
        return static_cast<vylScreenPage*>(story.ResolveDestination(uid));
    }
    qrObject* TopRoot() const { return story.GetTopScreen() ? story.GetTopScreen()->root : nullptr; }
    // Counts closed screens too for as long as their roots are still animating out.
    unsigned RootCount() const { return story.GetScreenContainer()->GetChildCount(); }

    test::ScopedStoryServices services;
    storytest::TestPlayer player;
    qrObject stage;
    vylStoryManager story;
};

// The three properties a transition moves. The test compares them at the start, halfway and at the
// end.
struct Pose {
    float opacity;
    qrVector2 position;
    float scale;
};

void ExpectPose(const qrObject* root, const Pose& pose, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->GetOpacity(), pose.opacity);
    EXPECT_FLOAT_EQ(root->GetPosition().x, pose.position.x);
    EXPECT_FLOAT_EQ(root->GetPosition().y, pose.position.y);
    EXPECT_FLOAT_EQ(root->GetScale(), pose.scale);
}

// Leaving is the entry played backwards, so the same halfway pose serves for both directions.
TEST_F(ScreenPageTest, EachTypeEntersFromItsStartAndLeavesTheWayItCame) {
    struct Case {
        int type;
        float startOpacity;
        qrVector2 start; // where the root is off stage
        float startScale;
    };
    // Slides start a whole canvas away on one axis, so type 1 begins at y = 300 + 600 = 900. Types
    // 5 to 11 also start transparent, and 6 and 7 start smaller or larger. Type 12 never changes
    // its pose, yet its root still stays for the full time when it closes.
    const Case cases[] = {
        {1, 1.0f, {kCx, kCy + 600}, 1.0f},  {2, 1.0f, {kCx, kCy - 600}, 1.0f},
        {3, 1.0f, {kCx + 800, kCy}, 1.0f},  {4, 1.0f, {kCx - 800, kCy}, 1.0f},
        {5, 0.0f, {kCx, kCy}, 1.0f},        {6, 0.0f, {kCx, kCy}, 0.8f},
        {7, 0.0f, {kCx, kCy}, 1.2f},        {8, 0.0f, {kCx, kCy + 600}, 1.0f},
        {9, 0.0f, {kCx, kCy - 600}, 1.0f},  {10, 0.0f, {kCx + 800, kCy}, 1.0f},
        {11, 0.0f, {kCx - 800, kCy}, 1.0f}, {12, 1.0f, {kCx, kCy}, 1.0f}, // unknown: no movement
    };
    const Pose shown{1.0f, {kCx, kCy}, 1.0f};
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.type);
        // With a time of two seconds, each update of one second is exactly half of the way.
        ReadScreens(c.type, "2");
        story.OpenScreen(Screen(60));
        qrObject* root = TopRoot();
        ExpectPose(root, {c.startOpacity, c.start, c.startScale}, what + " entering");
        stage.Update(1.0f);
        // For type 8 this gives opacity 0.5 and y = (900 + 300) / 2 = 600; for type 6 it gives a
        // scale of 0.9.
        const Pose halfway{(c.startOpacity + 1.0f) / 2,
                           {(c.start.x + kCx) / 2, (c.start.y + kCy) / 2},
                           (c.startScale + 1.0f) / 2};
        ExpectPose(root, halfway, what + " halfway in");
        stage.Update(1.0f);
        ExpectPose(root, shown, what + " in");
        // A finished entry takes its modifiers off the root, so nothing goes on writing to the
        // pose of a screen at rest.
        EXPECT_TRUE(root->GetModifiers().empty());

        story.CloseTopScreen();
        ExpectPose(root, shown, what + " leaving");
        stage.Update(1.0f);
        ExpectPose(root, halfway, what + " halfway out");
        // The root must outlast the first half of the way out; it is deleted only when the
        // animation ends.
        ASSERT_EQ(RootCount(), 1u);
        stage.Update(1.0f);
        EXPECT_EQ(RootCount(), 0u) << what; // removed and deleted (ASan watches)
    }
}

TEST_F(ScreenPageTest, AScreenReadWithoutATimeOpensAndClosesAtOnce) {
    ReadScreens(5, "");
    EXPECT_EQ(Screen(60)->GetTransitionTime(), 0.0f);
    // Type 5 alone is not enough: with a time of 0 there is no animation, and the root is opaque
    // as soon as it opens.
    EXPECT_FALSE(Screen(60)->HasAnimation());
    story.OpenScreen(Screen(60));
    EXPECT_TRUE(TopRoot()->GetModifiers().empty());
    EXPECT_EQ(TopRoot()->GetOpacity(), 1.0f);
    story.CloseTopScreen();
    // No update has run since the close, so the root was removed within the call itself.
    EXPECT_EQ(RootCount(), 0u);

    // A screen made in the editor starts with half a second and no animation type; both are
    // written back.
    vylScreenPage made;
    EXPECT_EQ(made.GetTransitionTime(), 0.5f);
    qrXML saved("Screen");
    ASSERT_TRUE(made.Save(&saved));
    EXPECT_EQ(saved.ReadString("transition", ""), "0");
    EXPECT_EQ(saved.ReadString("transition-time", ""), "0.5");
    EXPECT_EQ(saved.ReadString("exclusive", ""), "false");
}

TEST_F(ScreenPageTest, ACoveredScreenReopenedReplaysItsEntryWithoutOnEnter) {
    // The handler has to be built before the screen opens, or its first entry would not be logged.
    ASSERT_TRUE(BuildScripts({{"screens", "event A.OnEnter { log('enter A'); }"}}));
    ReadScreens(5);
    story.OpenScreen(Screen(60));
    qrObject* rootA = TopRoot();
    stage.Update(1.0f);
    EXPECT_EQ(rootA->GetOpacity(), 1.0f);
    story.OpenScreen(Screen(61));
    story.OpenScreen(Screen(60));
    // The covered screen keeps its root and is raised with it; a second root is not built.
    EXPECT_EQ(TopRoot(), rootA);
    EXPECT_EQ(rootA->GetOpacity(), 0.0f); // from the start again
    stage.Update(0.5f);
    EXPECT_FLOAT_EQ(rootA->GetOpacity(), 0.5f);
    // The screen never closed, so raising it is not an entry for the scripts, and the single line
    // is from the first opening.
    EXPECT_EQ(lines, (std::vector<std::string>{"enter A"}));
}

TEST_F(ScreenPageTest, AnExclusiveScreenClosesTheOpenOnesWithTheirAnimations) {
    ASSERT_TRUE(BuildScripts({{"screens", R"(
event A.OnExit { log('exit A'); }
event B.OnExit { log('exit B'); }
event X.OnEnter { log('enter X'); })"}}));
    ReadScreens(5);
    story.OpenScreen(Screen(60));
    story.OpenScreen(Screen(61));
    stage.Update(1.0f);
    story.OpenScreen(Screen(62));
    // The open screens are closed from the top down, and their exit handlers run at once, before
    // the new screen's entry and long before the fades end.
    EXPECT_EQ(lines, (std::vector<std::string>{"exit B", "exit A", "enter X"}));
    EXPECT_EQ(story.GetCurrentScreen(), Screen(62));
    EXPECT_EQ(RootCount(), 3u); // A and B fade out under X's root
    stage.Update(0.5f);
    EXPECT_EQ(RootCount(), 3u);
    stage.Update(0.5f);
    // The fades take one second. After half of it all three roots are left, and after the second
    // half only that of X.
    EXPECT_EQ(RootCount(), 1u);
    EXPECT_EQ(story.GetScreenContainer()->GetChild(0), TopRoot());
}

TEST_F(ScreenPageTest, TheNextScreenIsCurrentWhileTheClosedOneStillFades) {
    ReadScreens(6);
    story.OpenScreen(Screen(60));
    story.OpenScreen(Screen(61));
    // A was opened first, so its root is the lowest child of the container.
    qrObject* rootA = story.GetScreenContainer()->GetChild(0);
    stage.Update(1.0f);
    story.CloseTopScreen();
    // The story moves on as soon as the close is asked for. Only the root of B stays behind, which
    // makes two roots with one screen open.
    EXPECT_EQ(story.GetCurrentScreen(), Screen(60));
    EXPECT_EQ(TopRoot(), rootA);
    EXPECT_EQ(story.GetCurrentScene(), &Screen(60)->GetScene());
    EXPECT_EQ(RootCount(), 2u);
    // Opening the closed screen again meanwhile builds a new root.
    story.OpenScreen(Screen(61));
    // The fading root is not reused, so for a moment the container holds A, the old root of B and
    // the new one.
    EXPECT_EQ(RootCount(), 3u);
    stage.Update(1.0f);
    // The old root of B is gone after its second, while the new one has finished its entry and
    // stays.
    EXPECT_EQ(RootCount(), 2u);
}

TEST_F(ScreenPageTest, TheSheetOffersTheTwelveTransitionsAndTheScreenEvents) {
    ReadScreens(7);
    qrPropertySheet sheet;
    Screen(60)->BuildPropertySheet(&sheet);
    std::vector<std::string> titles;
    for (const qrPropertySection& section : sheet.GetSections())
        titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Screen", "Transition", "Events"}));
    qrPropEnum* type = nullptr;
    std::vector<std::string> events;
    for (const qrPropertySection& section : sheet.GetSections())
        for (const auto& property : section.properties) {
            // The label picks the property and the cast confirms its kind; if it were not an
            // enumeration, type would stay null and fail the assertion below.
            if (property->GetLabel() == "Transition") type = dynamic_cast<qrPropEnum*>(property.get());
            // The first property of the section is not an event, so it is left out of the list.
            if (section.title == "Events" && property != section.properties.front())
                events.push_back(property->GetLabel());
        }
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetChoices().size(), 12u);
    // Twelve choices include 0 for no animation, so a choice's index is the transition number.
    // Number 6 is the one that starts at a scale of 0.8 and grows.
    EXPECT_EQ(type->GetChoices()[6], "Fade and zoom in");
    EXPECT_EQ(type->GetInt(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"OnEnter", "OnExit", "OnMouseClick", "OnMouseRelease",
                                                "OnMouseMove", "OnMouseWheel", "OnKeyDown", "OnKeyUp"}));
}

} // namespace
