// The bound of a scene's objects in a played story: a page (with the shared layers it shows)
// past it is read without the objects past it, says so once in the log, and plays on; an object
// that would take a scene on stage past it is not added. The page and the screens open over it
// stand within it together: a screen that would pass it is built without the objects past it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StoryFixture.h"
#include "StoryTestSupport.h"
#include "story/vylObject.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"

namespace {

// Five objects in all: the shared layer's one and the page's first ones (a group counts with
// the two it holds); "b1" on would pass them.
const char* const kCrowdedStory = R"(<Story>
  <Global><Layer name="Shared"><Group name="s1"/></Layer></Global>
  <Chapter name="One">
    <Page name="Crowded" uid="11">
      <Scene>
        <Layer name="Back"><Group name="a1"/><Group name="g"><Group name="g1"/><Group name="g2"/></Group></Layer>
        <Layer name="Front"><Group name="b1"/><Group name="b2"/><Group name="b3"/></Layer>
        <Layer name="Shared" import="true"/>
      </Scene>
      <Action type="t-note" id="played"/>
      <Action type="wait" mode="user"/>
    </Page>
  </Chapter>
</Story>)";

// The page shows the shared layer "HUD" (three objects); the screen "A" shows its own "a1", then
// "HUD", and opens "B", which shows its own "b1", then "HUD". Each closes at a click.
const char* const kScreensOverTheHud = R"(<Story>
  <Global><Layer name="HUD"><Group name="h1"/><Group name="h2"/><Group name="h3"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11">
      <Scene><Layer name="HUD" import="true"/></Scene>
      <Action type="if"><Else action="open-screen" screen="A"/></Action>
      <Action type="t-note" id="back"/>
      <Action type="wait" mode="user"/>
    </Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="60"><Scene><Layer name="Own"><Group name="a1"/></Layer><Layer name="HUD" import="true"/></Scene>
      <Action type="if"><Else action="open-screen" screen="B"/></Action>
      <Action type="wait" mode="user"/><Action type="if"><Else action="close-screen"/></Action></Screen>
    <Screen name="B" uid="61"><Scene><Layer name="Own"><Group name="b1"/></Layer><Layer name="HUD" import="true"/></Scene>
      <Action type="wait" mode="user"/><Action type="if"><Else action="close-screen"/></Action></Screen>
  </Screens>
</Story>)";

class SceneBound : public test::StoryFixture {
protected:
    int Logged(const std::string& fragment) const {
        int count = 0;
        for (const auto& message : log.messages)
            count += message.first.find(fragment) != std::string::npos;
        return count;
    }
    // The container of the screen opened `opened`th (from 0), while the screens open before it
    // stay open.
    const qrObject* ScreenRoot(unsigned opened) const {
        const qrObject* screens = story.GetScreenContainer();
        return screens && opened < screens->GetChildCount() ? screens->GetChild(opened) : nullptr;
    }
};

TEST_F(SceneBound, APagePastTheBoundPlaysWithoutTheObjectsPastIt) {
    const storytest::LoweredSceneBound lowered(5);
    Read(kCrowdedStory);
    Start();
    Frame(0.0f);
    for (const char* kept : {"s1", "a1", "g"})
        EXPECT_NE(Live(kept), nullptr) << kept;
    for (const char* left : {"b1", "b2", "b3"})
        EXPECT_EQ(Live(left), nullptr) << left;
    EXPECT_EQ(
        Logged("Scene: the page \"Crowded\" holds more objects than a scene may (5): its last 3 objects "
               "are left out"),
        1);
    EXPECT_EQ(test::StoryFixture::TakeNotes(), std::vector<std::string>{"played"});

    // Full, the scene on stage takes nothing more, and says so once.
    vylScene* scene = story.GetCurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetSceneObjectCount(), 5u);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto late = std::make_unique<vylObject>();
        qrXML element = storytest::Parse(R"(<Group name="late"/>)");
        ASSERT_TRUE(late->Load(&element));
        ASSERT_NE(late->CreateInstance(true), nullptr);
        EXPECT_FALSE(scene->AddObject(late.get(), true));
        late->DestroyInstance();
    }
    EXPECT_EQ(Live("late"), nullptr);
    EXPECT_EQ(Logged("Scene: the object \"late\" is not added"), 1);
}

// With the bound at five, the page's three objects and two of "A" stand on stage: "A" is built
// with "a1" and "h1" and without the rest, "B" without any, each with a line in the log, and
// nothing more is added to "B". What "A" left out of "HUD" the page draws still; as the screens
// close, the page's objects are its own again.
TEST_F(SceneBound, ThePageAndTheScreensOverItStandWithinTheBoundTogether) {
    const storytest::LoweredSceneBound lowered(5);
    Read(kScreensOverTheHud);
    Start();
    Frames(2);
    ASSERT_NE(story.GetCurrentScreen(), nullptr);
    EXPECT_EQ(story.GetCurrentScreen()->GetName(), "B");
    const qrObject* a = ScreenRoot(0);
    const qrObject* b = ScreenRoot(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetChildCount(), 2u);
    EXPECT_EQ(b->GetChildCount(), 0u);
    for (const auto& [screen, leftOut] : {std::pair{"A", 2}, std::pair{"B", 4}})
        EXPECT_EQ(Logged("Scene: the screen \"" + std::string(screen) +
                         "\" would take what stands on stage past 5 objects (the page's and every open "
                         "screen's together): its last " +
                         std::to_string(leftOut) + " objects are left out"),
                  1)
            << screen;

    auto late = std::make_unique<vylObject>();
    qrXML element = storytest::Parse(R"(<Group name="late"/>)");
    ASSERT_TRUE(late->Load(&element));
    ASSERT_NE(late->CreateInstance(true), nullptr);
    EXPECT_FALSE(story.GetCurrentScene()->AddObject(late.get(), true));
    late->DestroyInstance();
    EXPECT_EQ(Logged("Scene: the object \"late\" is not added"), 1);

    const vylSceneLayer* hud = story.FindGlobalLayer("HUD");
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->GetObjectCount(), 3u);
    const qrObject* drawnBy[] = {a, hud->GetRoot(), hud->GetRoot()};
    for (unsigned i = 0; i < 3; ++i) {
        const qrObject* live = hud->GetObjects()[i]->GetInstance();
        ASSERT_NE(live, nullptr) << i;
        EXPECT_EQ(live->GetParent(), drawnBy[i]) << i;
    }

    for (int screens = 0; screens < 2; ++screens) {
        Frames(2);
        Click();
    }
    Frames(2);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"back"});
    EXPECT_EQ(story.GetCurrentScreen(), nullptr);
    for (const auto& object : hud->GetObjects()) {
        ASSERT_NE(object->GetInstance(), nullptr);
        EXPECT_EQ(object->GetInstance()->GetParent(), hud->GetRoot());
    }
}

} // namespace
