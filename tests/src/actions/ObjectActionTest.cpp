// The object state and effect actions in a played story: every failure each one reports and
// whether it still holds the page for its time, showing at a place, states (with the actors'
// default transition), texts, fades with and without slides, shakes, shown and hidden objects
// and layers (a layer hidden with a fade shows again when shown at once), and the page's objects
// of a shared layer after screens showing it closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActShowAt.h"
#include "actions/vylActShowHide.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/objects/qrFlipable.h"
#include "scene/objects/qrStateObject.h"
#include "script/ASVariant.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryCommand.h"
#include "text/qrSystemText.h"
#include "text/qrTextBase.h"

namespace {

using Notes = std::vector<std::string>;

// "door" (an image 100 x 200 at 300,200), "line" (a text), "sys" (a system text), "face" (a
// set) on the layer "Stage"; "coin" on the layer "HUD".
std::string Story(const std::string& actions) {
    // The actions under test go between the scene and two fixed ones. The note "after" is played
    // once nothing before it holds the page any longer, which is how the tests measure waiting.
    // The endless wait then keeps the story running, so the objects can still be looked at. Anna
    // is in the cast but on neither layer, so a test that needs her has to add her to the scene.
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Stage">
        <Gradient name="door" position="300,200" size="100,200"/>
        <Text name="line" speed="10">Start</Text>
        <SystemText name="sys">Old</SystemText>
        <Set name="face" state="calm"><State name="calm"/><State name="smile"/></Set>
        </Layer><Layer name="HUD"><Gradient name="coin" size="10,10"/></Layer></Scene>)" +
           actions + R"(<Action type="t-note" id="after"/><Action type="wait"/></Page></Chapter>
        <Cast><Member id="anna" name="Anna"><Set name="anna" state="calm"><State name="calm"/>
        <State name="angry"/></Set></Member></Cast></Story>)";
}

class ObjectActions : public test::StoryFixture {
protected:
    // Compares the whole line, so a message with different wording or extra text does not count.
    // The second part of a logged pair is ignored.
    bool Logged(const std::string& line) const {
        for (const auto& message : log.messages)
            if (message.first == line) return true;
        return false;
    }
    // Gives the root object whose visibility and opacity stand for the whole layer, or null for an
    // unknown name. The current scene is used without a check, so call it only while a page is
    // being played.
    qrObject* Layer(const std::string& name) const {
        const vylSceneLayer* layer = story.GetCurrentScene()->GetLayer(name);
        return layer ? layer->GetRoot() : nullptr;
    }
};

TEST_F(ObjectActions, EachFailureIsReportedAndOnlyFadesAndLayersStillWaitTheirTime) {
    struct Case {
        const char* action;
        const char* error; // after "Error: Action failed "
        bool waits;        // a second with "wait" set still holds the page
    };
    // The three rows with true are the fade with an unknown object, the fade with no object and
    // the unknown layer. The other rows that carry wait="true" and time="1" do so to show that a
    // failure there drops the wait.
    const Case cases[] = {
        {R"(type="change_state" object="" desc="x")", "(Change state): Object not found", false},
        {R"(type="change_state" object="line")", "(Change state): Object is not a Set", false},
        {R"(type="change_anim" object="ghost")", "(Change animation): Object not found", false},
        {R"(type="change_anim" object="face")", "(Change animation): Object is not an Image", false},
        {R"(type="settext" object="door")", "(Set text): Object not found or not a Text object", false},
        {R"(type="settext" object="")", "(Set text): Object not found or not a Text object", false},
        {R"(type="showat" object="" wait="true" time="1")", "(Show object at ...): Object is undefined",
         false},
        {R"(type="showat" object="ghost" wait="true" time="1")", "(Show object at ...): Object not found",
         false},
        {R"(type="fade" object="ghost" wait="true" time="1")", "(Fade object): Object not found", true},
        {R"(type="fade" object="" wait="true" time="1")", "(Fade object): Object not found", true},
        {R"(type="setcolor" object="" wait="true" time="1")", "(Change object color): Object is undefined",
         false},
        {R"(type="setcolor" object="ghost" wait="true" time="1")", "(Change object color): Object not found",
         false},
        {R"(type="shake" object="ghost" wait="true" time="1")", "(Shake object): Object not found", false},
        {R"(type="showhide" object="" wait="true" time="1")",
         "(Change object visibility): Object is undefined", false},
        {R"(type="showhide" object="ghost" wait="true" time="1")",
         "(Change object visibility): Object not found", false},
        {R"(type="showhidelayer" layer="Nope" wait="true" time="1")",
         "(Change layer visibility): Layer not found", true},
        {R"(type="transform" object="ghost" wait="true" time="1")", "(Transform object): Object not found",
         false},
        {R"(type="move" object="ghost" wait="true" time="1")", "(Move object): Object not found", false},
        {R"(type="rotate" object="ghost" wait="true" time="1")", "(Rotate object): Object not found", false},
        {R"(type="scale" object="ghost" wait="true" time="1")", "(Scale object): Object not found", false},
        {R"(type="resize" object="" wait="true" time="1")", "(Resize object): Object not found", false},
        {R"(type="mirror" object="ghost")", "(Mirror object): Object not found", false},
        {R"(type="mirror" object="line")", "(Mirror object): Object is not an Image", false},
        {R"(type="flip" object="line")", "(Flip object): Object is not an Image", false},
    };
    for (const Case& c : cases) {
        // Every row gets a fresh story, and the log is emptied so that an error from an earlier
        // row cannot satisfy this one.
        player->EndStory();
        log.messages.clear();
        Read(Story(std::string("<Action ") + c.action + "/>"));
        Start();
        // A frame of no length runs the action without using up its second, so the error has to be
        // there at once.
        Frame(0.0f);
        EXPECT_TRUE(Logged(std::string("Error: Action failed ") + c.error)) << c.action;
        // Half of the second has passed. A row that still waits has no note yet; for the others
        // "after" has been played, and taking the notes here empties them.
        Frame(0.5f);
        EXPECT_EQ(TakeNotes().empty(), c.waits) << c.action;
        // Now 1.1 seconds have passed, more than the wait of 1. A waiting row delivers "after" in
        // this step, while a row that did not wait has nothing left, because its note was taken in
        // the step before.
        Frame(0.6f);
        EXPECT_EQ(TakeNotes(), c.waits ? Notes{"after"} : Notes{}) << c.action;
    }
    // Without a layer name nothing happens at all, not even a message.
    player->EndStory();
    // Cleared after the old story has ended and before the new one is read, so reading and
    // starting must be silent too.
    log.messages.clear();
    Read(Story(R"(<Action type="showhidelayer" layer="" wait="true" time="1"/>)"));
    Start();
    Frame(0.0f);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ObjectActions, ShowAtStandsTheObjectOnTheBottomAtItsPlace) {
    // The placing is a static calculation on an object and a canvas size, so the table needs no
    // story. The pivot is still at its default here, and the expected position is the top left
    // corner.
    qrObject object;
    object.SetSize(qrVector2{100, 200});
    struct Case {
        int place, width;
        qrVector2 expected;
    };
    // First row: three quarters of 800 is 600, less half the object's width of 100 gives 550; the
    // floor at 600 less the height of 200 gives 400. Place 0 uses the middle, 400 - 50 = 350, and
    // place 2 the first quarter, 200 - 50 = 150.
    const Case cases[] = {
        {1, 800, {550, 400}},                                              // its middle at 3/4 of the width
        {0, 800, {350, 400}},  {2, 800, {150, 400}}, {0, 801, {350, 400}}, // anchors are whole pixels: 400
        {1, 801, {550, 400}},                                              // 2403 / 4 = 600
        {7, 800, {350, 400}},                                              // no such place: the middle
        {-1, 800, {350, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vylActShowAt::PlaceOnCanvas(object, c.place, c.width, 600), c.expected)
            << c.place << " " << c.width;
    // A pivot and a scale: the scaled object's middle still on the anchor, its bottom on the floor.
    object.SetPivot(qrVector2{50, 200});
    // The pivot (50,200) is the bottom middle of the 100 x 200 object, so the position is the
    // anchor itself, (400,600), whatever the scale. Had the scale been left out of the sum, the
    // result would be off by half the object's size.
    object.SetScale(0.5f);
    EXPECT_EQ(vylActShowAt::PlaceOnCanvas(object, 0, 800, 600), (qrVector2{400, 600}));

    Read(Story(R"(<Action type="showat" object="door" at="1" mirror="true"/>)"));
    Start();
    // Hidden beforehand, so that being visible afterwards proves the action shows the object and
    // does not merely move it from 300,200.
    Live("door")->SetVisible(false);
    Frame(0.0f);
    EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{550, 400}));
    EXPECT_TRUE(Live("door")->IsVisible());
    EXPECT_FLOAT_EQ(Live("door")->GetOpacity(), 1.0f);
    EXPECT_TRUE(static_cast<qrFlipable*>(Live("door"))->GetMirror());
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(ObjectActions, StatesChangeByNameAndActorsTakeTheDefaultTransition) {
    // The second change acts on the set that the first one has just put on "smile", so the final
    // name also shows that an unknown state replaces a known one.
    Read(Story(R"(<Action type="change_state" object="face" desc="smile"/>)"
               R"(<Action type="change_state" object="face" desc="nowhere"/>)"
               R"(<Action type="change_state" object="Actor: anna" desc="angry"/>)"),
         "default-actor-trantision=\"2\"");
    Start();
    // The actor's object is made from the cast and put into the scene before the first frame,
    // because that frame already runs all three changes.
    vylObject* actor = story.GetCast().GetOrCreateActorObject("anna");
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(story.GetCurrentScene()->AddObject(actor, true));
    qrStateObject* face = qrStateObject::FromObject(Live("face"));
    qrStateObject* anna = qrStateObject::FromObject(actor->GetInstance());
    ASSERT_NE(anna, nullptr);
    Frame(0.0f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    // The unknown state is remembered as current; what the set shows stays.
    EXPECT_EQ(face->GetCurrentState(), "nowhere");
    EXPECT_EQ(face->GetTransition(), 0); // not an actor: its own transition
    EXPECT_EQ(anna->GetCurrentState(), "angry");
    // The 2 comes from the project attribute passed to Read; the action itself names no
    // transition.
    EXPECT_EQ(anna->GetTransition(), 2);
}

TEST_F(ObjectActions, TextsShowVariablesStartInTheirOwnColourAndTakeTheProjectsSpeed) {
    // A negative project speed leaves the text its own speed, the 10 written in the scene; 40
    // replaces it.
    for (const char* speed : {"-1", "40"}) {
        player->EndStory();
        Read(Story(R"(<Action type="settext" object="line" phrase="Gold: [$gold], [$none]"/>)"
                   R"(<Action type="settext" object="sys" phrase="New"/>)"),
             std::string("default-text-speed=\"") + speed + "\"");
        Start();
        // Set before the frame that runs the action, since the variables are filled in at that
        // time. "none" is never set, so it is printed as "Undefined".
        vylProjectManager::Instance()->GetGameMemory().GetVariable("gold", true)->SetString("5");
        auto* system = static_cast<qrSystemText*>(Live("sys"));
        // A leftover colour, so that the empty list at the end proves that setting the text
        // removed it.
        system->GetColorList().push_back(qrColor(1.0f, 0.0f, 0.0f, 1.0f));
        Frame(0.0f);
        auto* line = static_cast<qrTextBase*>(Live("line"));
        EXPECT_EQ(line->GetText(), "Gold: 5, Undefined");
        EXPECT_FLOAT_EQ(line->GetSpeed(), speed[0] == '-' ? 10.0f : 40.0f) << speed;
        EXPECT_EQ(system->GetText(), "New");
        EXPECT_TRUE(system->GetColorList().empty());
    }
}

TEST_F(ObjectActions, FadesSlideTheNamedWayAndEndShownOrHidden) {
    struct Case {
        int slide;
        qrVector2 direction;
    };
    // Slides 1 to 4 go left, right, up and down; y grows downwards, so up is -1.
    const Case cases[] = {{1, {-1, 0}}, {2, {1, 0}}, {3, {0, -1}}, {4, {0, 1}}};
    const qrVector2 home{300, 200};
    for (const Case& c : cases) {
        for (bool in : {true, false}) {
            player->EndStory();
            Read(Story(std::string(
                           R"(<Action type="fade" object="door" wait="true" time="1" distance="50" fade=")") +
                       (in ? "in" : "out") + "\" slide=\"" + std::to_string(c.slide) + "\"/>"));
            Start();
            Frame(0.0f); // starts
            // The point 50 pixels from home in the named direction: for slide 1 it is (250,200).
            const qrVector2 away{home.x + c.direction.x * 50, home.y + c.direction.y * 50};
            qrObject* door = Live("door");
            // The start frame already sets the first opacity and shows the object, so a fade-in
            // begins visible but fully transparent.
            EXPECT_FLOAT_EQ(door->GetOpacity(), in ? 0.0f : 1.0f);
            EXPECT_TRUE(door->IsVisible());
            Frame(0.0f); // the modifiers' first step
            // Travelling the named way: in from the opposite side, out towards it.
            const qrVector2 from{in ? 2 * home.x - away.x : home.x, in ? 2 * home.y - away.y : home.y};
            // For slide 1 a fade-in starts at 2 * 300 - 250 = 350 and travels left to 300, while a
            // fade-out starts at 300 and travels left to 250.
            EXPECT_EQ(door->GetPosition(), from) << c.slide << " " << in;
            // Two halves make up the full second, which ends the wait and the fade in the same
            // step. The end values must be met exactly, without a frame to spare.
            Frames(2, 0.5f);
            EXPECT_EQ(TakeNotes(), Notes{"after"});
            const qrVector2 to = in ? home : away;
            EXPECT_EQ(door->GetPosition(), to) << c.slide << " " << in;
            EXPECT_FLOAT_EQ(door->GetOpacity(), in ? 1.0f : 0.0f);
            EXPECT_EQ(door->IsVisible(), in);
        }
    }
}

TEST_F(ObjectActions, FadeEdgeCasesNoDistanceTimeZeroCaseSensitiveAndReplaced) {
    // No "distance": a slide of 0 pixels. "IN" is not "in": a fade-out.
    Read(Story(R"(<Action type="fade" object="door" slide="2" fade="IN" time="0.5" wait="true"/>)"
               R"(<Action type="fade" object="coin" fade="in" time="0"/>)"
               R"(<Action type="fade" object="line" fade="in" time="5" wait="false"/>)"
               R"(<Action type="fade" object="line" fade="out" time="1" wait="false"/>)"));
    Start();
    Live("coin")->SetVisible(false);
    // These 1.2 seconds cover the door's wait of 0.5, after which the other three fades start
    // together, but leave the second fade of "line" unfinished, so its modifier can still be
    // counted.
    Frames(4, 0.3f);
    EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{300, 200}));
    EXPECT_FALSE(Live("door")->IsVisible());
    // A zero time ends at once on the end opacity: a faded-in object is seen.
    EXPECT_TRUE(Live("coin")->IsVisible());
    EXPECT_FLOAT_EQ(Live("coin")->GetOpacity(), 1.0f);
    // The second fade replaced the first.
    int alphas = 0;
    // Counted over the whole list, because finding one modifier by its key would not reveal a
    // second of the same type.
    for (const auto& modifier : Live("line")->GetModifiers())
        alphas += modifier->GetTypeKey() == qrObjectModAlpha::kKey;
    EXPECT_EQ(alphas, 1);
    // Another 1.5 seconds finish the fade-out of 1 second. In total 2.7 seconds have passed, less
    // than the 5 of the first fade, so the hidden object is the work of the second.
    Frames(5, 0.3f);
    EXPECT_FALSE(Live("line")->IsVisible());
}

TEST_F(ObjectActions, ShakesMoveThePivotOnTheirAxesAndPutItBack) {
    struct Case {
        int mode;
        bool horizontal, vertical;
    };
    // Modes below 1 shake both axes, 1 the horizontal one, and 2 and above the vertical one.
    const Case cases[] = {
        {-1, true, true}, {0, true, true}, {1, true, false}, {2, false, true}, {3, false, true}};
    for (const Case& c : cases) {
        player->EndStory();
        Read(Story(R"(<Action type="shake" object="door" magnitude="40" time="1" mode=")" +
                   std::to_string(c.mode) + R"("/>)"));
        Start();
        const qrVector2 pivot = Live("door")->GetPivot();
        // Collected over ten frames, since one frame alone need not show a movement on an axis
        // that is being shaken.
        bool movedX = false, movedY = false;
        for (int i = 0; i < 10; ++i) {
            Frame(0.05f);
            movedX |= Live("door")->GetPivot().x != pivot.x;
            movedY |= Live("door")->GetPivot().y != pivot.y;
            EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{300, 200}));
        }
        EXPECT_EQ(movedX, c.horizontal) << c.mode;
        EXPECT_EQ(movedY, c.vertical) << c.mode;
        // The ten frames before took 0.5 seconds and these take 0.75, so the shake of 1 second is
        // over and the pivot must be back exactly.
        Frames(15, 0.05f);
        EXPECT_EQ(Live("door")->GetPivot(), pivot) << c.mode;
    }
    // A shake replaced in its middle leaves the pivot where it was before both.
    TakeNotes();
    player->EndStory();
    Read(Story(R"(<Action type="shake" object="door" magnitude="40" time="1" wait="true"/>)"
               R"(<Action type="shake" object="door" magnitude="40" time="0.2" wait="true"/>)"));
    Start();
    const qrVector2 pivot = Live("door")->GetPivot();
    // Sixty frames of 0.05 are 3 seconds, more than the 1.2 that both shakes need even one after
    // the other, so the modifier must be gone as well as the offset.
    Frames(60, 0.05f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(Live("door")->GetPivot(), pivot);
    EXPECT_EQ(Live("door")->FindModifier(qrObjectModShake::kKey), nullptr);
}

TEST_F(ObjectActions, ShowHideAndTintObjects) {
    // The first two actions do not wait, so the tint of "line" starts in the same frame. That tint
    // holds the page for a second, and the coin's turn comes after it.
    Read(Story(R"(<Action type="showhide" object="door" show="false"/>)"
               R"(<Action type="setcolor" object="sys" color="#00FF00" time="1"/>)"
               R"(<Action type="setcolor" object="line" color="#80FF0000" fade="true" time="1" wait="true"/>)"
               R"(<Action type="showhide" object="coin" show="true" time="1" wait="true"/>)"));
    Start();
    Live("coin")->SetVisible(false);
    // Set to transparent as well as hidden, so the fade has the whole way to go and stands at 0.5
    // after half its time.
    Live("coin")->SetOpacity(0.0f);
    Frame(0.0f);
    EXPECT_FALSE(Live("door")->IsVisible());
    // Without "fade" the tint is at once; the faded one is half way after half its time.
    EXPECT_EQ(Live("sys")->GetColor(), qrColor(0.0f, 1.0f, 0.0f, 1.0f));
    Frame(0.5f);
    EXPECT_NEAR(Live("line")->GetColor().g, 0.5f, 0.02f);
    Frame(0.5f);
    EXPECT_NEAR(Live("line")->GetColor().r, 1.0f, 1e-5f);
    EXPECT_NEAR(Live("line")->GetColor().g, 0.0f, 1e-5f);
    // Eight digits put the alpha first: 80 is 128 of 255, about 0.502. The six digits used for
    // "sys" give an alpha of 1.
    EXPECT_NEAR(Live("line")->GetColor().a, 128.0f / 255.0f, 1e-3f);
    // Shown with a fade over its time, started as the tint ended.
    Frame(0.5f);
    EXPECT_TRUE(Live("coin")->IsVisible());
    EXPECT_NEAR(Live("coin")->GetOpacity(), 0.5f, 0.01f);
    Frames(3, 0.5f);
    EXPECT_FLOAT_EQ(Live("coin")->GetOpacity(), 1.0f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(ObjectActions, ALayerHiddenWithAFadeShowsAgainWhenShownAtOnce) {
    // The fade leaves the layer both hidden and transparent. Showing it at once therefore has to
    // restore the opacity too; making it visible alone would leave it unseen.
    Read(Story(R"(<Action type="showhidelayer" layer="HUD" show="false" fade="true" time="0.5" wait="true"/>)"
               R"(<Action type="t-note" id="hidden"/>)"
               R"(<Action type="showhidelayer" layer="HUD" show="true"/>)"));
    Start();
    Frames(4, 0.3f);
    EXPECT_EQ(TakeNotes(), (Notes{"hidden", "after"}));
    qrObject* hud = Layer("HUD");
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_FLOAT_EQ(hud->GetOpacity(), 1.0f);
    EXPECT_TRUE(Layer("Stage")->IsVisible());
}

TEST_F(ObjectActions, ALayerHiddenAtOnceFadesInFromNothing) {
    Read(Story(R"(<Action type="showhidelayer" layer="HUD" show="false"/>)"
               R"(<Action type="showhidelayer" layer="HUD" show="true" fade="true" time="1" wait="true"/>)"));
    Start();
    Frame(0.0f);
    qrObject* hud = Layer("HUD");
    // Both actions have started in this frame of no length, yet the layer stays hidden until the
    // fade takes its first step in the next frame. An object's fade, by contrast, shows the object
    // in its start frame.
    EXPECT_FALSE(hud->IsVisible());
    Frame(0.5f);
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_NEAR(hud->GetOpacity(), 0.5f, 1e-4f);
    Frames(2, 0.5f);
    EXPECT_FLOAT_EQ(hud->GetOpacity(), 1.0f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

// Screens A and B show the page's shared layer "HUD" over it, and A is opened again on top of
// B, as a script's Novel.OpenScreen('A'), ('B'), ('A') asks: the badge is A's own again. As the
// screens go, one at a time or all at once, it is the page's own again: the page still moves
// it, and the next page shows it where the page left it.
TEST_F(ObjectActions, ThePagesSharedObjectIsItsOwnAgainWhenTheScreensOverItCloseInAnyOrder) {
    const std::string wait = R"(<Action type="wait" mode="time" time="0.1"/>)";
    // An "if" without conditions, whose Else branch closes the screen it stands in.
    const std::string close = R"(<Action type="if"><Else action="close-screen"/></Action>)";
    const std::string leave = R"(<Action type="goto" page-uid="12"/>)";
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every screen closed as the story goes on" : "each screen closing itself");
        if (player->IsRunning()) player->EndStory();
        log.messages.clear();
        // The badge is defined once, in the global layer, and imported by both pages and both
        // screens, so one object has to change hands. The page moves it to 300,200 first and to
        // 500,100 after its wait. Screen A ends with the goto or by closing itself, depending on
        // the round; B always closes itself.
        Read(
            R"(<Story><Global><Layer name="HUD"><Gradient name="badge" position="10,10" size="10,10"/></Layer></Global>
          <Chapter name="One">
            <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/></Scene>
              <Action type="move" object="badge" time="0" to="300,200"/>)" +
            wait +
            R"(<Action type="move" object="badge" time="0" to="500,100"/><Action type="t-note" id="moved"/>
              <Action type="wait"/></Page>
            <Page name="Yard" uid="12"><Scene><Layer name="HUD" import="true"/></Scene><Action type="wait"/></Page>
          </Chapter>
          <Screens><Screen name="A" uid="60"><Scene><Layer name="HUD" import="true"/></Scene>)" +
            wait + (all ? leave : close) + R"(</Screen>
            <Screen name="B" uid="61"><Scene><Layer name="HUD" import="true"/></Scene>)" +
            wait + close + R"(</Screen></Screens></Story>)");
        Start();
        // Queued before the first frame, so that one frame carries out all three openings in this
        // order.
        for (const std::int32_t uid : {60, 61, 60}) {
            vylStoryCommand open;
            open.kind = vylStoryCommand::kOpenScreen;
            open.value = uid;
            player->QueueCommand(open);
        }
        Frame();
        // These checks stop the test, because the lines after them use the badge and the top
        // screen directly.
        ASSERT_EQ(story.GetCurrentScreen(), story.ResolveDestination(60));
        ASSERT_NE(Live("badge"), nullptr);
        EXPECT_EQ(Live("badge")->GetParent(), story.GetTopScreen()->root); // A's picture again
        Frames(20);
        EXPECT_EQ(story.GetCurrentScreen(), nullptr);
        // The page's second move looks the badge up by name, so this error would mean that the
        // page did not get its object back.
        EXPECT_FALSE(Logged("Error: Action failed (Move object): Object not found"));
        const qrObject* badge = Live("badge");
        EXPECT_NE(badge, nullptr);
        // Goes on to the other round instead of stopping the test, so that both ways of closing
        // are reported.
        if (!badge) continue;
        EXPECT_EQ(badge->GetParent(), Layer("HUD")); // the page's picture
        if (all) {
            EXPECT_EQ(story.GetCurrentPage()->GetName(), "Yard");
            // The goto left before the page's second move, so the next page shows the badge where
            // the first move put it.
            EXPECT_EQ(badge->GetPosition(), (qrVector2{300, 200}));
        } else {
            // With the screens closed one by one the page goes on itself: its second move finds
            // the badge, and the note after it is played.
            EXPECT_EQ(TakeNotes(), Notes{"moved"});
            EXPECT_EQ(badge->GetPosition(), (qrVector2{500, 100}));
        }
    }
}

TEST_F(ObjectActions, APreviewPutsBackOnlyWhatItChanged) {
    Read(Story(""));
    Start();
    // The state the preview has to put back: hidden, the opposite of what the action does.
    Live("door")->SetVisible(false);
    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Action type="showhide" object="door" show="true"/>)"));
    // The action stands alone, in no page's list, and finds the door of the running story by its
    // name.
    vylActShowHide action;
    ASSERT_TRUE(action.Load(&xml));
    // A property change puts the old preview back first, before any was applied.
    action.RevertPreview();
    EXPECT_FALSE(Live("door")->IsVisible());
    EXPECT_TRUE(action.ApplyPreview(true));
    EXPECT_TRUE(Live("door")->IsVisible());
    action.RevertPreview();
    EXPECT_FALSE(Live("door")->IsVisible());
    // Reverting twice in a row must be harmless: the preview was already put back, and the door
    // stays as it was.
    action.RevertPreview();
    EXPECT_FALSE(Live("door")->IsVisible());
}

} // namespace
