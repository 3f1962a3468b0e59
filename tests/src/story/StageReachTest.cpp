// What a script reaches of the stage, played through the story application: what the player
// keeps by pointer where it stands (each layer's container, each open screen's, the open
// screens', the camera, the stage root, an open choice menu, a hotspot's caption), reached by
// every path a script has to it, stays when a script destroys it, with a line in the log, and
// the story goes on with it; what the story made inside them scripts still destroy. No path of
// the object tree deletes any of them either (a "destroy" modifier, a queued removal, a removal
// with delete, a replacement), whoever asks: a menu the archive gives a "destroy" among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "assets/qrAssetManager.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrContainer.h"
#include "scene/qrObject.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylObject.h"
#include "story/vylOpenScreen.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "text/qrSystemText.h"
#include "widgets/vylClickableRegion.h"

namespace {

using storytest::CountOf;

using storytest::Parse;

const char* const kCatalog = R"(<Resources><Menu name="Choices"><Buttons size="200,40" button="Pill"/></Menu>
  <Button name="Pill"><Default/><Pressed/></Button></Resources>)";

// "Hall" shows "Main" (p0, a group g of g1, a hotspot) and the shared "HUD"; "Ask" opens with a
// choice menu; "A" shows its own a0, "F" its own f0 and fades out over a second.
const char* const kStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="h0" size="10,10"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="Main"><Group name="p0" size="10,10"/>
      <Group name="g" size="10,10"><Group name="g1" size="4,4"/></Group><Hotspot name="hs" size="50,50"/>
      </Layer><Layer name="HUD" import="true"/></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Ask" uid="12"><Scene><Layer name="Main"><Group name="q0" size="10,10"/></Layer></Scene>
      <Action type="menu" menu="Choices"><Option phrase="one" action="setvar" variable="r" value="1"/>
        <Option phrase="two" action="setvar" variable="r" value="2"/></Action>
      <Action type="t-block" id="b" ticks="100000"/></Page>
    <Page name="Yard" uid="13"><Action type="t-block" id="c" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer name="OwnA"><Group name="a0" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="sa" ticks="100000"/></Screen>
    <Screen name="F" uid="51" transition="5" transition-time="1"><Scene>
      <Layer name="OwnF"><Group name="f0" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="sf" ticks="100000"/></Screen>
  </Screens>
</Story>)";

const char* const kRefused = "[Warning] Script: Destroy: ";
const char* const kStays = " is the player's own (a container of the stage or a part of an object): it stays";

class StageReachTest : public PlayedStoryFixture {
protected:
    void Play(const char* catalogText = kCatalog) {
        PlayStory(kStory, "Object@ reached;", {.beforeStory = [catalogText] {
                      qrXML catalog = Parse(catalogText);
                      ASSERT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
                  }});
    }
    // Updated, the first and every tenth drawn too.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            win32::AdvanceTickCount(16);
            app->OnUpdate(0.016f);
            if (i % 10 == 0) app->Render();
        }
    }
    void Step(const std::string& statement) {
        ASSERT_TRUE(engine->ExecuteString(statement))
            << statement << ": " << (messages.empty() ? "" : messages.back().second);
        Frames(3);
    }

    // What the player keeps by pointer now, and the parent each stands under.
    struct Kept {
        qrWeakRef<qrObject> object;
        const qrObject* parent;
    };
    std::vector<Kept> KeptByPointer() {
        std::vector<Kept> kept;
        const auto add = [&kept](qrObject* object) {
            if (object) kept.push_back(Kept{object, object->GetParent()});
        };
        add(app->GetSceneRoot());
        add(app->GetCamera());
        add(Story().GetScreenContainer());
        const vylScene& scene = Story().GetCurrentPage()->GetScene();
        for (unsigned i = 0; i < scene.GetLayerCount(); ++i)
            add(scene.GetLayerByIndex(i)->GetRoot());
        for (const vylOpenScreen& open : Story().OnStage().GetOpenScreens())
            add(open.root);
        add(vylChoiceMenuManager::Instance()->GetOpenMenu());
        if (const vylObject* hotspot = scene.FindObject("hs"))
            add(dynamic_cast<vylClickableRegion&>(*hotspot->GetInstance()).GetCaption());
        return kept;
    }
    // The names of the scene objects under the stage root.
    std::vector<std::string> Standing() const {
        std::vector<std::string> names;
        std::vector<const qrObject*> toVisit{app->GetSceneRoot()};
        while (!toVisit.empty()) {
            const qrObject* at = toVisit.back();
            toVisit.pop_back();
            names.push_back(at->GetName());
            toVisit.insert(toVisit.end(), at->GetChildren().begin(), at->GetChildren().end());
        }
        return names;
    }
    bool Stands(const std::string& name) const {
        const std::vector<std::string> names = Standing();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

// Each path a script has to what the player keeps by pointer, destroyed at once and after a
// time: it stays where it stood, the log says so, and what the story does next with it works (an
// object made in the layer, the screen closed with or without its fade, a screen opened over a
// page drawn, the menu closed by a page change, the hotspot renamed). The story's own objects
// inside, by their own handles or bare ones, still go.
TEST_F(StageReachTest, WhatThePlayerKeepsByPointerStaysWhenAScriptDestroysItAndTheStoryGoesOn) {
    struct Case {
        const char* what;
        const char* before; // what the story does first
        const char* reach;  // the object a script destroys
        const char* after;  // what the story does next
        const char* gone;   // the object that goes; null: it stays, refused with a line
    };
    const Case cases[] = {
        {"a layer's container", "", "Scene.GetLayer('Main').GetRootObject()",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", nullptr},
        {"a shared layer's container", "", "Scene.GetObject('h0').parent",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('HUD'));", nullptr},
        {"a layer's container from the camera", "", "Scene.GetObject('p0').parent.parent.GetChild('Main')",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", nullptr},
        {"a layer's container by its index", "", "Scene.GetObject('p0').parent.parent.GetChild(0)",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", nullptr},
        {"a screen's container", "Novel.OpenScreen('A');", "Scene.GetObject('a0').parent",
         "Novel.CloseScreen();", nullptr},
        {"a fading screen's container", "Novel.OpenScreen('F');", "Scene.GetObject('f0').parent",
         "Novel.CloseScreen();", nullptr},
        {"the open screens' container", "Novel.OpenScreen('A');", "Scene.GetObject('a0').parent.parent",
         "Novel.CloseScreen();", nullptr},
        {"the camera", "", "Scene.GetObject('p0').parent.parent", "Novel.OpenScreen('A');", nullptr},
        {"the camera from a screen", "Novel.OpenScreen('A');", "Scene.GetObject('a0').parent.parent.parent",
         "Novel.CloseScreen();", nullptr},
        {"the stage root", "", "Scene.GetObject('p0').parent.parent.parent", "Novel.OpenScreen('A');",
         nullptr},
        {"an open choice menu", "Novel.NextPage();",
         "Scene.GetObject('q0').parent.parent.GetChild('Choices')", "Novel.NextPage();", nullptr},
        {"a hotspot's caption", "", "Scene.GetObject('hs').GetChild(0)",
         "Scene.GetObject('hs').name = 'door';", nullptr},
        {"a story object in a layer", "", "Scene.GetObject('p0')",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", "p0"},
        {"a story object from its layer's container", "",
         "Scene.GetLayer('Main').GetRootObject().GetChild(0)",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", "p0"},
        {"a part of a story object", "", "Scene.GetObject('g').GetChild(0)",
         "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));", "g1"},
        {"a story object on a screen", "Novel.OpenScreen('A');", "Scene.GetObject('a0')",
         "Novel.CloseScreen();", "a0"},
    };
    for (const Case& c : cases) {
        for (const char* time : {"0", "0.5"}) {
            SCOPED_TRACE(std::string(c.what) + ", destroyed after " + time);
            Play();
            if (*c.before) Step(c.before);
            const std::vector<Kept> kept = KeptByPointer();
            const std::vector<std::string> standing = Standing();
            Step(std::string("@reached = ") + c.reach + "; reached.Destroy(" + time + ");");
            Frames(40);
            for (const Kept& held : kept) {
                ASSERT_NE(held.object.Get(), nullptr);
                EXPECT_EQ(held.object.Get()->GetParent(), held.parent);
            }
            if (c.gone) {
                EXPECT_FALSE(Stands(c.gone));
                EXPECT_EQ(Standing().size(), standing.size() - 1);
                EXPECT_EQ(LogText().find(kRefused), std::string::npos);
            } else {
                EXPECT_EQ(Standing(), standing);
                const std::string log = LogText();
                const std::size_t line = log.find(kRefused);
                EXPECT_NE(line, std::string::npos);
                EXPECT_NE(log.find(kStays, line), std::string::npos) << log;
            }
            Step(c.after);
            Frames(80);
            EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
        }
    }
}

const char* const kHeld = "is held where it stands by the player: it is not ";

// Every path of the object tree that deletes an object, asked of what the player keeps by pointer
// (with the page, with a screen open, with a choice menu open): each is refused with one line,
// everything stays where it stood, and the story goes on with it, the screen closing and the
// menu going with its page as they would.
TEST_F(StageReachTest, NoPathOfTheTreeDeletesWhatThePlayerKeepsByPointer) {
    struct Ask {
        const char* what;
        std::function<void(qrObject&)> ask;
    };
    const Ask asks[] = {
        {"a destroy modifier at once",
         [](qrObject& o) { o.AddModifier(new qrObjectModDestroy(0.0f), false, true); }},
        {"a destroy modifier after a time",
         [](qrObject& o) { o.AddModifier(new qrObjectModDestroy(0.5f), false, true); }},
        {"a queued removal",
         [](qrObject& o) {
             if (qrObject* parent = o.GetParent()) parent->QueueChildRemoval(&o);
         }},
        {"a removal with delete",
         [](qrObject& o) {
             if (qrObject* parent = o.GetParent()) EXPECT_FALSE(parent->RemoveChild(&o, true));
         }},
        {"a replacement",
         [](qrObject& o) {
             qrObject* parent = o.GetParent();
             if (!parent) return;
             const auto replacement = std::make_unique<qrContainer>();
             EXPECT_EQ(parent->ReplaceChild(&o, replacement.get()), nullptr);
             EXPECT_EQ(replacement->GetParent(), nullptr);
         }},
    };
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } stages[] = {
        {"the page", "", "Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));"},
        {"a screen open", "Novel.OpenScreen('A');", "Novel.CloseScreen();"},
        {"a choice menu open", "Novel.NextPage();", "Novel.NextPage();"},
    };
    for (const auto& stage : stages) {
        for (const Ask& ask : asks) {
            SCOPED_TRACE(std::string(stage.what) + ": " + ask.what);
            Play();
            if (*stage.before) Step(stage.before);
            const std::vector<Kept> kept = KeptByPointer();
            const std::vector<std::string> standing = Standing();
            const std::size_t logged = LogText().size();
            std::size_t refusals = 0;
            for (const Kept& held : kept) {
                ask.ask(*held.object.Get());
                if (held.parent) ++refusals; // the stage root stands under nothing that could take it
            }
            Frames(40);
            for (const Kept& held : kept) {
                ASSERT_NE(held.object.Get(), nullptr);
                EXPECT_EQ(held.object.Get()->GetParent(), held.parent);
            }
            EXPECT_EQ(Standing(), standing);
            EXPECT_EQ(CountOf(LogText().substr(logged), kHeld), refusals) << LogText().substr(logged);
            Step(stage.after);
            Frames(80);
            EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
        }
    }
}

// A choice menu the archive gives a "destroy" stays open until its page goes, with a line, and
// the story goes on.
TEST_F(StageReachTest, AMenuTheArchiveGivesADestroyStaysOpenUntilItsPageGoes) {
    std::string catalog = kCatalog;
    const std::string menu = R"(<Menu name="Choices">)";
    catalog.replace(catalog.find(menu), menu.size(), menu + R"(<Traits><destroy time="0"/></Traits>)");
    Play(catalog.c_str());
    Step("Novel.NextPage();");
    Frames(40);
    const qrObject* open = vylChoiceMenuManager::Instance()->GetOpenMenu();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetParent(), app->GetCamera());
    EXPECT_EQ(CountOf(LogText(), kHeld), 1u) << LogText();
    Step("Novel.NextPage();");
    Frames(10);
    EXPECT_EQ(vylChoiceMenuManager::Instance()->GetOpenMenu(), nullptr);
    EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
}

// A closed screen's container that a script kept, given a Destroy while the screen fades out: it
// goes by the end of the fade (a second) whatever the time asked, sooner when the script asks
// sooner, and what stood in it with it.
TEST_F(StageReachTest, AClosedScreenGoesByTheEndOfItsFadeWhateverDestroyAScriptGivesIt) {
    const struct {
        const char* time;
        int standing; // frames after the Destroy that it still stands
        int gone;     // frames after the Destroy by which it is gone
    } cases[] = {{"100", 50, 60}, {"1", 50, 60}, {"0.3", 12, 22}, {"0", 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Destroy(") + c.time + ")");
        Play();
        Step("Novel.OpenScreen('F');");
        Step("@reached = Scene.GetObject('f0').parent;");
        const qrWeakRef<qrObject> container(Story().OnStage().GetTopScreen()->root);
        Step("Novel.CloseScreen();");
        ASSERT_TRUE(Stands("f0"));
        Step(std::string("reached.Destroy(") + c.time + ");");
        Frames(c.standing);
        EXPECT_EQ(container.Get() != nullptr, c.standing > 0);
        Frames(c.gone - c.standing);
        EXPECT_EQ(container.Get(), nullptr);
        EXPECT_FALSE(Stands("f0"));
        EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
    }
}

} // namespace
