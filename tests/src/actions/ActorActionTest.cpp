// The actor actions in a played story: what their elements read and write, where an actor
// stands on the canvas, its fade and slide, layers and their order, an actor already on stage,
// leaving with a picture that fades while the actor already counts as gone, an OnDestroy handler
// that deletes the actor itself, an actor of the page entering again on a screen, an actor
// standing on a screen and going with it (also from a layer it shares with the page, whatever
// the order the screens over it close in), and renaming.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptEngineFixture.h"
#include "StoryActions.h"
#include "StoryFixture.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/objects/qrStateObject.h"
#include "script/vylAngelScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylActionList.h"
#include "story/vylActionRegistry.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryCommand.h"

namespace {

using Notes = std::vector<std::string>;

std::string N(const std::string& id) {
    return "<Action type=\"t-note\" id=\"" + id + "\"/>";
}

// Anna is 200 x 500 (pivot and position given per test), Ben has no template, Cleo is a red
// picture of 100 x 100.
std::string Story(const std::string& actions, const std::string& anna = R"(position="11,22")",
                  const std::string& screens = "") {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene>
        <Layer name="Back"><Group name="wall" size="10,10"/></Layer>
        <Layer name="Front"><Group name="table" size="10,10"/><Group name="lamp" size="10,10"/></Layer>
        </Scene>)" +
           actions + N("after") + R"(<Action type="wait"/></Page></Chapter>)" + screens + R"(
      <Cast><Member id="anna" name="Anna">
        <Set name="anna" size="200,500" state="calm" OnDestroy="AnnaGone" )" +
           anna + R"(><State name="calm"/><State name="angry"/></Set></Member>
        <Member id="ben" name="Ben"/>
        <Member id="cleo" name="Cleo"><Image name="cleo" texture="red" size="100,100"/></Member></Cast></Story>)";
}

class ActorActions : public test::StoryFixture {
protected:
    ActorActions() {
        EXPECT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<StandInScriptEngine>()));
        ScriptEngineFixture::firings.clear();
    }
    ~ActorActions() override {
        if (player->IsRunning()) player->EndStory();
        story.Reset();
        ScriptEngineFixture::firings.clear();
        vylScriptEngineHolder::Destroy();
    }
    void Play(const std::string& text) {
        if (player->IsRunning()) player->EndStory();
        Read(text);
        Start();
    }
    vylCastManager& Cast() { return story.GetCast(); }
    vylObject* Anna() { return Cast().GetActorOnStage("anna", story.GetCurrentScene()); }
    qrObject* AnnaLive() {
        vylObject* anna = Anna();
        return anna ? anna->GetInstance() : nullptr;
    }
    static std::string RoundTrip(const std::string& element) {
        qrXML in;
        EXPECT_TRUE(in.Parse("<Page>" + element + "</Page>")) << element;
        vylActionList list;
        list.Load(&in);
        qrXML out("Page");
        list.Save(&out);
        return out.ToString();
    }
};

TEST_F(ActorActions, ElementsKeepTheirDefaultsAndAreWrittenInOrder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"(<Action type="actor-enter"/>)",
         R"(<Action type="actor-enter" actor="" location="0" wait="false" time="0.5" state=""/>)"},
        {R"(<Action type="actor-enter" state="angry" mirror="true" dir="1" slide="true" custom="10,20" location="4" layer="Front" actor="anna" fade="true" time="2" wait="true"/>)",
         R"(<Action type="actor-enter" actor="anna" layer="Front" top="false" location="4" custom="10,20" fade="true" slide="true" distance="0" dir="1" wait="true" time="2" mirror="true" state="angry"/>)"},
        {R"(<Action type="actor-leave"/>)",
         R"(<Action type="actor-leave" actor="" wait="false" time="0.5"/>)"},
        {R"(<Action type="actor-leave" dir="3" distance="40" slide="true" fade="true" actor="anna"/>)",
         R"(<Action type="actor-leave" actor="anna" fade="true" slide="true" distance="40" dir="3" wait="false" time="0.5"/>)"},
        {R"(<Action type="actor-rename" name="Annie" actor="anna"/>)",
         R"(<Action type="actor-rename" actor="anna" name="Annie"/>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.in), "<Page>\n\t" + std::string(c.out) + "\n</Page>\n") << c.in;

    // New actions stand in the centre, slide 100 pixels when asked, and do not wait.
    vylActionRegistry* registry = StoryActions();
    for (const char* key : {"actor-enter", "actor-leave", "actor-rename"}) {
        std::unique_ptr<vylAction> action(registry->Create(key));
        qrXML out("Action");
        ASSERT_TRUE(action->Save(&out));
        EXPECT_FALSE(action->IsBlocking()) << key;
        if (std::string(key) != "actor-enter") continue;
        EXPECT_EQ(out.ToString(),
                  "<Action actor=\"\" location=\"2\" wait=\"false\" time=\"0.5\" state=\"\"/>\n");
    }
}

TEST_F(ActorActions, ActorsStandWhereTheirLocationSaysOnTheCanvas) {
    struct Case {
        const char* attributes;
        const char* anna;
        qrVector2 expected;
    };
    const Case cases[] = {
        {R"(location="2")", R"(position="11,22")", {300, 100}}, // the middle at 400, the feet at 600
        {R"(location="1")", R"(position="11,22")", {100, 100}},
        {R"(location="3")", R"(position="11,22")", {500, 100}},
        {R"(location="4" custom="40,50")", R"(position="11,22")", {40, 50}},
        {"", R"(position="11,22")", {11, 22}}, // the template's own
        {R"(location="2")", R"(pivot="100,500")", {400, 600}},
        {R"(location="2")", R"(pivot="100,500" scale="0.5")", {400, 600}},
        {R"(location="1")", R"(scale="0.5")", {150, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.anna);
        Play(Story(R"(<Action type="actor-enter" actor="anna" )" + std::string(c.attributes) + "/>", c.anna));
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"});
        ASSERT_NE(AnnaLive(), nullptr);
        EXPECT_EQ(AnnaLive()->GetName(), "Actor: anna");
        EXPECT_EQ(AnnaLive()->GetPosition(), c.expected);
    }
}

TEST_F(ActorActions, AnEntranceFadesAndSlidesOverItsTimeAndATimeOfZeroPlacesAtOnce) {
    Play(Story(R"(<Action type="actor-enter" actor="anna" location="2" fade="true" slide="true" dir="1")"
               R"( distance="100" time="1" state="angry" wait="true"/>)"));
    Frame();
    EXPECT_TRUE(TakeNotes().empty()); // it waits
    qrObject* live = AnnaLive();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->GetPosition(), (qrVector2{400, 100}));
    EXPECT_FLOAT_EQ(live->GetOpacity(), 0.0f);
    EXPECT_EQ(qrStateObject::FromObject(live)->GetCurrentState(), "angry");
    Frames(26, 0.04f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(live->GetPosition(), (qrVector2{300, 100}));
    EXPECT_FLOAT_EQ(live->GetOpacity(), 1.0f);

    Play(Story(
        R"(<Action type="actor-enter" actor="anna" slide="true" dir="0" distance="100" fade="true" time="0"/>)"));
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    ASSERT_NE(AnnaLive(), nullptr);
    EXPECT_EQ(AnnaLive()->GetPosition(), (qrVector2{11, 22}));
    EXPECT_FLOAT_EQ(AnnaLive()->GetOpacity(), 1.0f);
    EXPECT_EQ(AnnaLive()->FindModifier(qrObjectModPointToPoint::kKey), nullptr);
}

TEST_F(ActorActions, LayersTakeTheActorOnTopOrBehindAndAnUnknownOneFallsBackToTheDefault) {
    struct Case {
        const char* attributes;
        const char* layer;
        int index;
    };
    const Case cases[] = {
        {R"(layer="Front" top="true")", "Front", 2},
        {R"(layer="Front")", "Front", 0}, // "top" missing is false: behind the table and the lamp
        {R"(layer="Back" top="false")", "Back", 0},
        {R"(layer="Nowhere")", "Back", 1}, // the scene's default layer, on top
        {"", "Back", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Play(Story(R"(<Action type="actor-enter" actor="anna" )" + std::string(c.attributes) + "/>"));
        Frame();
        vylObject* anna = Anna();
        ASSERT_NE(anna, nullptr);
        ASSERT_NE(anna->GetLayer(), nullptr);
        EXPECT_EQ(anna->GetLayer()->GetName(), c.layer);
        EXPECT_EQ(anna->GetLayer()->IndexOfObject(anna), c.index);
        EXPECT_EQ(anna->GetLayer()->GetRoot()->GetChild(static_cast<unsigned>(c.index)), anna->GetInstance());
    }
}

TEST_F(ActorActions, AnActorOnStageStaysAsItIsAndMembersWithoutTemplateDoNotWaitForEver) {
    Play(Story(
        R"(<Action type="actor-enter" actor="anna" location="1"/>)" + N("first") +
        R"(<Action type="wait" mode="user"/><Action type="actor-enter" actor="anna" location="3")"
        R"( state="angry" wait="true" time="5"/>)"
        R"(<Action type="actor-enter" actor="ben" wait="true"/><Action type="actor-enter" actor="nobody" wait="true"/>)"));
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"first"});
    vylObject* first = Anna();
    ASSERT_NE(first, nullptr);
    first->GetInstance()->SetPosition(qrVector2{7, 8});
    Click();
    Frames(4); // each waiting entrance that did nothing ends in the next frame
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(Anna(), first);
    EXPECT_EQ(first->GetInstance()->GetPosition(), (qrVector2{7, 8}));
    EXPECT_EQ(qrStateObject::FromObject(first->GetInstance())->GetCurrentState(), "calm");
    EXPECT_EQ(Cast().GetActorObject("ben"), nullptr);
}

// An actor on the page is on stage while a screen is open over it: entering again on the
// screen leaves it as it is, and it leaves the stage whether the screen or, once the screen is
// closed, the page sends it off.
TEST_F(ActorActions, AnActorOnThePageEnteringAgainOnAScreenStaysTheOneThatLeaves) {
    const std::string leave = R"(<Action type="actor-leave" actor="anna"/>)";
    for (const bool fromScreen : {false, true}) {
        SCOPED_TRACE(fromScreen ? "the screen sends it off" : "the page sends it off");
        Play(Story(R"(<Action type="actor-enter" actor="anna" location="1"/>)"
                   R"(<Action type="if"><Else action="open-screen" screen="Notes"/></Action>)" +
                       N("back") + (fromScreen ? "" : leave),
                   R"(position="11,22")",
                   R"(<Screens><Screen name="Notes" uid="70"><Scene><Layer name="Faces"/></Scene>
                       <Action type="actor-enter" actor="anna" layer="Faces" location="3"/>)" +
                       N("on screen") + R"(<Action type="wait" mode="user"/>)" + (fromScreen ? leave : "") +
                       R"(<Action type="if"><Else action="close-screen"/></Action></Screen></Screens>)"));
        Frames(2);
        EXPECT_EQ(TakeNotes(), Notes{"on screen"});
        ASSERT_NE(story.GetCurrentScreen(), nullptr);
        vylObject* anna = Cast().GetActorObject("anna");
        ASSERT_NE(anna, nullptr);
        vylScene& page = story.GetCurrentPage()->GetScene();
        EXPECT_EQ(page.FindObject("Actor: anna"), anna);
        EXPECT_EQ(story.GetCurrentScene()->FindObject("Actor: anna"), nullptr);
        EXPECT_EQ(anna->GetInstance()->GetPosition(), (qrVector2{100, 100})); // not moved to the right

        Click();
        Frames(3);
        EXPECT_EQ(TakeNotes(), (Notes{"back", "after"}));
        EXPECT_EQ(story.GetCurrentScreen(), nullptr);
        EXPECT_EQ(page.FindObject("Actor: anna"), nullptr);
        EXPECT_EQ(Cast().GetActorObject("anna"), nullptr);
    }
}

// The screen "Notes": a sheet on its first layer, a frame and a badge on its second; its actions
// as given, then a click closes it.
std::string NotesScreen(const std::string& attributes, const std::string& actions) {
    return R"(<Screens><Screen name="Notes" uid="70" )" + attributes + R"(><Scene>
          <Layer name="Paper"><Group name="sheet" size="10,10"/></Layer>
          <Layer name="Faces"><Group name="frame" size="10,10"/><Group name="badge" size="10,10"/></Layer>
        </Scene>)" +
           actions +
           R"(<Action type="wait" mode="user"/><Action type="if"><Else action="close-screen"/></Action>
        </Screen></Screens>)";
}

const std::string kOpenNotes = R"(<Action type="if"><Else action="open-screen" screen="Notes"/></Action>)";

// Cleo's picture in the catalog.
const qrResource* RedPicture() {
    RegisterEngineAssetTypes();
    test::WriteFile("red.png", test::EncodePng(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}));
    qrXML catalog;
    EXPECT_TRUE(catalog.Parse(R"(<R><Texture name="red" source="red.png"/></R>)"));
    qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
    return qrAssetManager::Instance()->GetAsset("Texture", "red");
}

// A screen's scene is built into one container, without a container per layer: an actor
// entering on a screen stands in it where its layer puts it in the drawing order, is drawn
// there, and goes with the screen, so the screen opened again shows it once.
TEST_F(ActorActions, AnActorEnteringOnAScreenIsDrawnOnItAndGoesWithIt) {
    struct Case {
        const char* attributes;
        const char* screen;
        const char* layer;
        int index;      // in the layer
        unsigned drawn; // among the screen's pictures
    };
    const Case cases[] = {
        {"", "", "Paper", 1, 1}, // the default layer: the first, on top of its sheet
        {R"(layer="Faces" top="true")", "", "Faces", 2, 3},
        {R"(layer="Faces")", R"(transition="5" transition-time="0.1")", "Faces", 0, 1}, // fading out
        {R"(layer="Nowhere")", "", "Paper", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.screen);
        Play(Story(kOpenNotes + N("back") + kOpenNotes + N("back again"), R"(position="11,22")",
                   NotesScreen(c.screen, R"(<Action type="actor-enter" actor="cleo" location="2" )" +
                                             std::string(c.attributes) + "/>" + N("on screen"))));
        const qrResource* red = RedPicture();
        ASSERT_NE(red, nullptr);
        qrAssetManager* assets = qrAssetManager::Instance();
        Frames(8); // the screen faded in
        EXPECT_EQ(TakeNotes(), Notes{"on screen"});
        for (const Notes& back : {Notes{"back", "on screen"}, Notes{"back again", "after"}}) {
            const vylOpenScreen* top = story.GetTopScreen();
            ASSERT_NE(top, nullptr);
            vylScene& scene = top->screen->GetScene();
            vylObject* cleo = Cast().GetActorOnStage("cleo", &scene);
            ASSERT_NE(cleo, nullptr);
            ASSERT_NE(cleo->GetLayer(), nullptr);
            EXPECT_EQ(cleo->GetLayer()->GetName(), c.layer);
            EXPECT_EQ(cleo->GetLayer()->IndexOfObject(cleo), c.index);
            ASSERT_EQ(top->root->GetChildCount(), 4u); // one picture of her
            EXPECT_EQ(top->root->GetChild(c.drawn), cleo->GetInstance());
            // Her middle at 400, her feet on the bottom edge.
            const test::Pixels frame = test::DrawOnBlack(device.Device(), stage);
            EXPECT_TRUE(test::ColorNear(frame.At(400, 550), 0xFFFF0000))
                << test::ColorText(frame.At(400, 550));
            EXPECT_EQ(assets->GetUseCount(red), 1);

            Click();
            Frames(8); // faded out, and in again
            EXPECT_EQ(TakeNotes(), back);
        }
        // Gone with the screen: her picture given back, the screen's layers as written.
        EXPECT_EQ(Cast().GetActorObject("cleo"), nullptr);
        EXPECT_EQ(assets->GetUseCount(red), 0);
        const vylScene& scene = story.GetScreens().front()->GetScene();
        EXPECT_EQ(scene.GetLayer("Paper")->GetObjectCount(), 1u);
        EXPECT_EQ(scene.GetLayer("Faces")->GetObjectCount(), 2u);
    }
}

// An actor a screen brings into the layer "HUD", which it shares with the page, stands on the
// screen, in front of the layer's clock or behind it, and goes with it, as one brought into the
// screen's own layer does: the page brings her on in its own layer afterwards, and the next
// page, which shows "HUD" too, shows no stray of her. One the page brought into "HUD" before
// the screen opened is still the page's after it. She goes with the screen she came with
// whatever the order: "Other", which shows "HUD" and opens over "Notes" after she came, brings
// "Notes" back on top (as a script's Novel.OpenScreen does), and the two close in turn.
TEST_F(ActorActions, AnActorAScreenBringsIntoALayerItSharesWithThePageGoesWithTheScreen) {
    struct Case {
        const char* page;     // before the screen opens
        const char* entrance; // the screen's
        const char* stands;   // the layer she stands in once the page brought her on
        unsigned hud;         // objects of "HUD" then
        bool reopened;        // "Other" opened over "Notes", then "Notes" over "Other"
    };
    const Case cases[] = {
        {"", R"(layer="HUD" top="true")", "Stage", 1, false},
        {"", R"(layer="HUD")", "Stage", 1, false}, // behind the clock
        {"", R"(layer="Faces")", "Stage", 1, false},
        {R"(<Action type="actor-enter" actor="cleo" layer="HUD" location="2"/>)", R"(layer="HUD" top="true")",
         "HUD", 2, false},
        {"", R"(layer="HUD" top="true")", "Stage", 1, true},
        {"", R"(layer="Faces")", "Stage", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.entrance + (c.reopened ? " reopened" : ""));
        Play(R"(<Story><Global><Layer name="HUD"><Group name="clock" size="10,10"/></Layer></Global>
          <Chapter name="One"><Page name="Hall" uid="11">
            <Scene><Layer name="HUD" import="true"/><Layer name="Stage"/></Scene>)" +
             std::string(c.page) + kOpenNotes +
             R"(<Action type="actor-enter" actor="cleo" layer="Stage" location="2"/>)" + N("entered") +
             R"(<Action type="wait" mode="user"/><Action type="goto" page-uid="12"/></Page>
            <Page name="Yard" uid="12"><Scene><Layer name="HUD" import="true"/></Scene>)" +
             N("yard") + R"(<Action type="wait"/></Page></Chapter>
          <Screens><Screen name="Notes" uid="70"><Scene><Layer name="HUD" import="true"/><Layer name="Faces"/></Scene>
            <Action type="actor-enter" actor="cleo" location="1" )" +
             c.entrance + "/>" + N("on screen") + R"(<Action type="wait" mode="user"/>
            <Action type="if"><Else action="close-screen"/></Action></Screen>
            <Screen name="Other" uid="71"><Scene><Layer name="HUD" import="true"/></Scene>
            <Action type="wait" mode="user"/><Action type="if"><Else action="close-screen"/></Action></Screen>
          </Screens>
          <Cast><Member id="cleo" name="Cleo"><Image name="cleo" texture="red" size="100,100"/></Member></Cast>
          </Story>)");
        ASSERT_NE(RedPicture(), nullptr);
        Frames(2);
        EXPECT_EQ(TakeNotes(), Notes{"on screen"});
        if (c.reopened) {
            for (const std::int32_t uid : {71, 70}) {
                vylStoryCommand open;
                open.kind = vylStoryCommand::kOpenScreen;
                open.value = uid;
                player->QueueCommand(open);
            }
            Frames(2);
            EXPECT_EQ(TakeNotes(), Notes{"on screen"}); // its actions again, she already on stage
            ASSERT_EQ(story.GetCurrentScreen(), story.ResolveDestination(70));
        }
        const vylOpenScreen* top = story.GetTopScreen();
        ASSERT_NE(top, nullptr);
        ASSERT_NE(Cast().GetActorObject("cleo"), nullptr);
        EXPECT_EQ(Cast().GetActorObject("cleo")->GetInstance()->GetParent(), top->root);
        Click();
        Frames(3);
        if (c.reopened) {
            ASSERT_EQ(story.GetCurrentScreen(), story.ResolveDestination(71));
            Click();
            Frames(3);
        }
        EXPECT_EQ(TakeNotes(), Notes{"entered"});
        ASSERT_EQ(story.GetCurrentScreen(), nullptr);
        // On the page, in the middle with her feet on the bottom edge.
        vylScene& hall = story.GetCurrentPage()->GetScene();
        EXPECT_EQ(hall.GetLayer("HUD")->GetObjectCount(), c.hud);
        const test::Pixels frame = test::DrawOnBlack(device.Device(), stage);
        EXPECT_TRUE(test::ColorNear(frame.At(400, 550), 0xFFFF0000)) << test::ColorText(frame.At(400, 550));
        const vylObject* cleo = Cast().GetActorOnStage("cleo", &hall);
        const qrObject* live = cleo ? cleo->GetInstance() : nullptr;
        EXPECT_NE(live, nullptr);
        if (live) {
            EXPECT_EQ(cleo->GetLayer()->GetName(), c.stands);
            EXPECT_EQ(live->GetParent(), cleo->GetLayer()->GetRoot());
        }
        if (c.hud > 1) continue; // hers, where the page put her

        Click();
        Frames(2);
        EXPECT_EQ(TakeNotes(), Notes{"yard"});
        const vylScene& yard = story.GetCurrentPage()->GetScene();
        EXPECT_EQ(yard.GetLayer("HUD")->GetObjectCount(), 1u);
        EXPECT_EQ(yard.FindObject("Actor: cleo"), nullptr);
    }
}

// A screen that jumps to another page closes as the page is left, after the cast has let go of
// the page's actors: the actor it brought on, into its own layer or into "HUD", goes with it all
// the same. The next page shows no stray of her, and the screen opened again there shows her
// once, brought on anew.
TEST_F(ActorActions, AnActorGoesWithAScreenThatJumpsToAnotherPage) {
    for (const char* layer : {"Faces", "HUD"}) {
        SCOPED_TRACE(layer);
        Play(R"(<Story><Global><Layer name="HUD"><Group name="clock" size="10,10"/></Layer></Global>
          <Chapter name="One"><Page name="Hall" uid="11">
            <Scene><Layer name="HUD" import="true"/><Layer name="Stage"/></Scene>)" +
             kOpenNotes + R"(<Action type="wait"/></Page>
            <Page name="Yard" uid="12"><Scene><Layer name="HUD" import="true"/></Scene>)" +
             N("yard") + kOpenNotes + R"(<Action type="wait"/></Page></Chapter>
          <Screens><Screen name="Notes" uid="70"><Scene><Layer name="HUD" import="true"/>
            <Layer name="Faces"><Group name="frame" size="10,10"/></Layer></Scene>
            <Action type="actor-enter" actor="cleo" location="2" layer=")" +
             layer + R"(" top="true"/>)" + N("on screen") + R"(<Action type="wait" mode="user"/>
            <Action type="if"><Else action="goto" page-uid="12"/></Action></Screen></Screens>
          <Cast><Member id="cleo" name="Cleo"><Image name="cleo" texture="red" size="100,100"/></Member></Cast>
          </Story>)");
        ASSERT_NE(RedPicture(), nullptr);
        Frames(2);
        EXPECT_EQ(TakeNotes(), Notes{"on screen"});
        Click();
        Frames(3);
        EXPECT_EQ(TakeNotes(), (Notes{"yard", "on screen"}));
        const vylOpenScreen* top = story.GetTopScreen();
        ASSERT_NE(top, nullptr);
        // The clock, the frame and her.
        EXPECT_EQ(top->root->GetChildCount(), 3u);
        const vylScene& notes = top->screen->GetScene();
        EXPECT_EQ(notes.GetLayer(layer)->GetObjectCount(), 2u);
        const vylObject* cleo = Cast().GetActorOnStage("cleo", &notes);
        ASSERT_NE(cleo, nullptr);
        EXPECT_EQ(cleo->GetInstance()->GetParent(), top->root);
        // The yard shows its clock alone.
        const vylSceneLayer* hud = story.GetCurrentPage()->GetScene().GetLayer("HUD");
        ASSERT_NE(hud->GetRoot(), nullptr);
        EXPECT_EQ(hud->GetRoot()->GetChildCount(), 1u);
    }
}

// Sent off while the screen stays open, the actor's picture fades on the screen and is gone
// after the time, its texture given back.
TEST_F(ActorActions, AnActorLeavingAScreenFadesOnItAndIsGoneAfterTheTime) {
    Play(Story(kOpenNotes + N("back"), R"(position="11,22")",
               NotesScreen("", R"(<Action type="actor-enter" actor="cleo" layer="Faces" top="true"/>)"
                               R"(<Action type="actor-leave" actor="cleo" fade="true" time="0.1"/>)" +
                                   N("left"))));
    const qrResource* red = RedPicture();
    ASSERT_NE(red, nullptr);
    Frames(2);
    EXPECT_EQ(TakeNotes(), Notes{"left"});
    EXPECT_EQ(Cast().GetActorObject("cleo"), nullptr);
    const vylOpenScreen* top = story.GetTopScreen();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->root->GetChildCount(), 4u);
    EXPECT_EQ(top->root->GetChild(3)->GetName(), "Actor: cleo");
    Frames(8);
    EXPECT_EQ(top->root->GetChildCount(), 3u);
    EXPECT_EQ(qrAssetManager::Instance()->GetUseCount(red), 0);
    Click();
    Frames(3);
    EXPECT_EQ(TakeNotes(), (Notes{"back", "after"}));
}

TEST_F(ActorActions, ALeavingActorIsGoneAtOnceWhileItsPictureFadesAndANewEntranceBuildsAFreshOne) {
    Play(Story(
        R"(<Action type="actor-enter" actor="anna" location="2"/>)"
        R"(<Action type="actor-leave" actor="anna" fade="true" slide="true" dir="2" distance="50" time="0.5"/>)"
        R"(<Action type="actor-enter" actor="anna" location="1"/>)"
        R"(<Action type="actor-leave" actor="nobody" wait="true"/>)"));
    vylSceneLayer* back = story.GetCurrentScene()->GetLayer("Back");
    Frame();
    vylObject* fresh = Anna();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetInstance()->GetPosition(), (qrVector2{100, 100}));
    // The old picture: still in the layer, no longer a story object, fading and rising.
    EXPECT_EQ(back->GetObjectCount(), 2u);
    ASSERT_EQ(back->GetRoot()->GetChildCount(), 3u);
    qrObject* old = back->GetRoot()->GetChild(1);
    EXPECT_NE(old, fresh->GetInstance());
    EXPECT_EQ(old->GetName(), "Actor: anna");
    Frames(5, 0.05f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_NEAR(old->GetOpacity(), 0.5f, 0.06f);
    EXPECT_LT(old->GetPosition().y, 100.0f);
    Frames(6, 0.05f);
    EXPECT_EQ(back->GetRoot()->GetChildCount(), 2u);
}

// A handler that deletes the actor while it leaves: the action must not touch it afterwards.
TEST_F(ActorActions, AnOnDestroyHandlerThatDeletesTheActorEndsTheLeaveQuietly) {
    auto* engine = static_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    engine->AddScript(
        std::make_unique<qrScriptEntry>("actors", "event AnnaGone.OnDestroy { fire('kill'); }"));
    ASSERT_TRUE(engine->Build());
    Play(Story(R"(<Action type="actor-enter" actor="anna"/>)"
               R"(<Action type="actor-leave" actor="anna" fade="true" time="0.5" wait="true"/>)"));
    int killed = 0;
    // As a script deletes an object: out of the scene and off the stage at once, the object
    // itself when the frame is over (its handler is still running).
    ScriptEngineFixture::firings["kill"] = [this, &killed] {
        ++killed;
        vylObject* anna = Cast().GetActorObject("anna");
        story.GetCurrentScene()->RemoveObject(anna, false);
        anna->DestroyInstance();
        vylGraveyard::Bury(std::unique_ptr<vylObject>(anna));
    };
    Frame();
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(Cast().GetActorObject("anna"), nullptr);
    EXPECT_EQ(story.GetCurrentScene()->GetLayer("Front")->GetObjectCount(), 2u);
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(ActorActions, ARenameChangesTheShownNameAndPagesStillNameTheActorById) {
    Play(Story(
        R"(<Action type="actor-enter" actor="anna"/><Action type="actor-rename" actor="anna" name="Annie"/>)"
        R"(<Action type="actor-rename" actor="nobody" name="X"/>)" +
        N("renamed") + R"(<Action type="wait" mode="user"/><Action type="actor-leave" actor="anna"/>)"));
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"renamed"});
    EXPECT_EQ(Cast().GetMember("anna")->GetName(), "Annie");
    EXPECT_TRUE(Cast().GetMember("anna")->IsRenamed());
    ASSERT_NE(AnnaLive(), nullptr);
    EXPECT_EQ(AnnaLive()->GetName(), "Actor: anna");
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(Anna(), nullptr);
    EXPECT_EQ(story.GetCurrentScene()->FindObject("Actor: anna"), nullptr);
}

TEST_F(ActorActions, AWaitingLeaveRestoredFromASavedGameIsOver) {
    Play(Story(""));
    qrXML saved;
    ASSERT_TRUE(saved.Parse(R"(<Actions><Context index="0"><CurrentAction/><List>)"
                            R"(<Action type="actor-leave" actor="anna" fade="true" wait="true" time="5"/>)"
                            R"(<Action type="t-note" id="restored"/></List></Context></Actions>)"));
    player->GetActionRunner()->Load(&saved);
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"restored"});
}

} // namespace
