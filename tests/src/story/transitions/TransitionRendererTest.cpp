// The page-transition framework: the clock and half-time phase of a transition, the registry
// of the 23 transitions, and the renderer inside a playing story: starting a transition that
// needs both pages at once or the incoming one at half time (with the page's objects getting
// OnCreate exactly once), holding the story still for "pause", times of 0, types that are not
// registered, a transition replacing another, a display-mode switch, targets made anew while
// renders for the old ones are queued, and the frame in which a transition ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransitionTestSupport.h"
#include "assets/qrTexture.h"
#include "render/qrDXRenderSurface.h"
#include "scene/objects/qrImage.h"
#include "scene/qrObject.h"
#include "story/transitions/vylPTColorFade.h"
#include "story/transitions/vylPTFlash.h"
#include "story/transitions/vylPageTransition.h"
#include "story/transitions/vylTransitionRegistry.h"
#include "story/vylProjectManager.h"
#include "story/vylRenderTarget.h"

namespace {

using Lines = std::vector<std::string>;
using transitiontest::StoryFixture;

// A transition that only counts its (re)starts.
class CountingTransition : public vylPageTransition {
public:
    // Only the flags are handed to the base, so the duration of 1 and the opaque black colour that
    // the clock test reads are the base's own defaults.
    explicit CountingTransition(int flags) : vylPageTransition(flags) {}
    void Render() override {}
    // Counted to tell a restart from an update: after construction, a case's updates and one
    // Restart() the count must be 1, so Update() must not lead here.
    void Init() override { ++inits; }
    std::string GetTypeKey() const override { return "count"; }
    std::string GetDisplayName() const override { return "Count"; }
    int inits = 0;
};

TEST(PageTransition, HalfTimeLastsOneUpdateAndTheTimeStopsAtTheDuration) {
    // One Update(dt) and the state expected right after it; steps of a case build on each other,
    // since they share one transition.
    struct Step {
        float dt;
        int phase;
        bool finished;
        float elapsed;
    };
    struct Case {
        int flags;
        std::vector<Step> steps;
    };
    // With a duration of 1, half time is 0.5. In the first case 0.25 + 0.25 reaches it (phase 1),
    // a step of 0 is enough to leave it for phase 2, and 0.5 + 0.75 = 1.25 is cut to 1.0. Phase 1
    // therefore shows after a single update, however short the next one is.
    const Case cases[] = {
        {vylPageTransition::kLiveSceneUnder,
         {{0.25f, 0, false, 0.25f}, {0.25f, 1, false, 0.5f}, {0.0f, 2, false, 0.5f}, {0.75f, 2, true, 1.0f}}},
        // A first step reaching the duration passes half time and finishes at once.
        {vylPageTransition::kLiveSceneUnder, {{1.5f, 1, true, 1.0f}}},
        // With both pages from the start there is no half time.
        {vylPageTransition::kBothPagesAtStart | vylPageTransition::kLiveSceneUnder,
         {{0.5f, 0, false, 0.5f}, {0.6f, 0, true, 1.0f}}},
    };
    // A new transition for each case, so neither elapsed time nor the count of inits carries over.
    for (const Case& c : cases) {
        CountingTransition transition(c.flags);
        EXPECT_EQ(transition.GetDuration(), 1.0f);
        EXPECT_EQ(transition.GetColor().ToARGB(), 0xFF000000u);
        int n = 0;
        for (const Step& step : c.steps) {
            transition.Update(step.dt);
            EXPECT_EQ(transition.GetPhase(), step.phase) << "flags " << c.flags << " step " << n;
            EXPECT_EQ(transition.IsFinished(), step.finished) << "flags " << c.flags << " step " << n;
            EXPECT_FLOAT_EQ(transition.GetElapsed(), step.elapsed) << "flags " << c.flags << " step " << n;
            ++n;
        }
        // The transition is finished at this point in each case, so the checks below show that
        // Restart() takes back the clock, the phase and the finished state together.
        transition.Restart();
        EXPECT_EQ(transition.GetElapsed(), 0.0f);
        EXPECT_EQ(transition.GetPhase(), 0);
        EXPECT_FALSE(transition.IsFinished());
        EXPECT_EQ(transition.inits, 1);
    }
}

TEST(TransitionRegistry, ListsTheTwentyThreeTransitionsInOrderAndTheirNamesByName) {
    const std::vector<std::string> keys{
        "color",        "cross",        "flash",        "gradcross-n",  "gradcross-s",  "gradcross-e",
        "gradcross-w",  "gradcross-se", "gradcross-ne", "gradcross-sw", "gradcross-nw", "gradcolor-n",
        "gradcolor-s",  "gradcolor-e",  "gradcolor-w",  "gradcolor-se", "gradcolor-ne", "gradcolor-sw",
        "gradcolor-nw", "flip",         "flip-right",   "turn-left",    "turn-right"};
    vylTransitionRegistry* registry = vylTransitionRegistry::Instance();
    // The keys are compared in the registry's own order, unlike the display names further down,
    // which come sorted. Adding a transition means extending both lists.
    EXPECT_EQ(registry->GetKeys(), keys);

    std::vector<std::string> names;
    for (const auto& [name, key] : registry->GetDisplayNames()) {
        names.push_back(name);
        // Create() gives the caller a new object to own, hence the unique_ptr. Key and name are
        // then asked of the object itself, so a registry entry that disagrees with its class shows
        // up here.
        std::unique_ptr<vylPageTransition> transition(registry->Create(key));
        ASSERT_NE(transition, nullptr) << key;
        EXPECT_EQ(transition->GetTypeKey(), key);
        EXPECT_EQ(transition->GetDisplayName(), name);
        // The colour fades draw the live page only under their colour; the rest need both pages.
        const bool late = key == "color" || key == "flash" || key.rfind("gradcolor", 0) == 0;
        // 3 is 2 with one more bit set, the one for needing both pages from the start. The prefix
        // test matches only at index 0: "gradcolor-ne" counts as late, "gradcross-ne" does not.
        EXPECT_EQ(transition->GetFlags(), late ? 2 : 3) << key;
    }
    // Plain character order: "(north)" comes before "(northeast)" because ')' sorts below the
    // letters. The whole list is compared, so two transitions sharing a name would fail it as
    // well.
    EXPECT_EQ(names, (std::vector<std::string>{"Brightness",
                                               "Color fade",
                                               "Crossfade",
                                               "Flip page (left)",
                                               "Flip page (right)",
                                               "Gradient color fade (east)",
                                               "Gradient color fade (north)",
                                               "Gradient color fade (northeast)",
                                               "Gradient color fade (northwest)",
                                               "Gradient color fade (south)",
                                               "Gradient color fade (southeast)",
                                               "Gradient color fade (southwest)",
                                               "Gradient color fade (west)",
                                               "Gradient crossfade (east)",
                                               "Gradient crossfade (north)",
                                               "Gradient crossfade (northeast)",
                                               "Gradient crossfade (northwest)",
                                               "Gradient crossfade (south)",
                                               "Gradient crossfade (southeast)",
                                               "Gradient crossfade (southwest)",
                                               "Gradient crossfade (west)",
                                               "Turn page (left)",
                                               "Turn page (right)"}));
    // Lookup is exact and case-sensitive; a key without an entry gives null, which is how a page
    // with an unusable type ends up changing without a transition.
    EXPECT_EQ(registry->Create(""), nullptr);
    EXPECT_EQ(registry->Create("Cross"), nullptr);
    vylTransitionRegistry::Destroy();
    EXPECT_FALSE(vylTransitionRegistry::Exists());
}

// The flash covers at least 2000 x 2000 pixels, and a larger canvas whole; the colour fade
// the canvas.
TEST(ImageTransition, OverlaysCoverTheCanvas) {
    // The flash's minimum works on each axis by itself: a 2400 x 1000 canvas gives 2400 x 2000,
    // the width from the canvas and the height from the minimum.
    struct Case {
        const char* canvas;
        qrVector2 flash, color;
    };
    for (const Case& c :
         {Case{"800,600", {2000, 2000}, {800, 600}}, Case{"2400,1000", {2400, 2000}, {2400, 1000}},
          Case{"1000,3000", {2000, 3000}, {1000, 3000}}}) {
        qrXML project = storytest::Parse(
            std::string(R"(<Project type="Vyloria Visual Novel" name="T"><Settings canvas-size=")") +
            c.canvas + R"("/></Project>)");
        // Loaded before the two Restart() calls, because the overlay sizes expected after them
        // follow from this project's canvas size.
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        vylPTFlash flash;
        flash.Restart();
        vylPTColorFade fade;
        fade.Restart();
        // The first pass checks the sizes left by Restart(), the second those after one more
        // Layout(). Laying out again must give the same size, not scale or add to the previous
        // one.
        for (int layout = 0; layout < 2; ++layout) {
            EXPECT_EQ(flash.GetOverlay()->GetSize(), c.flash) << c.canvas;
            EXPECT_EQ(fade.GetOverlay()->GetSize(), c.color) << c.canvas;
            flash.Layout();
            fade.Layout();
        }
        // The manager is a singleton; dropping it lets the next case load its own canvas size into
        // a new one.
        vylProjectManager::Destroy();
    }
}

// Records the renderer's notifications and what the transition held at half time.
struct Watch : qrObserver<vylTransitionRenderer> {
    int started = 0;
    int halfway = 0;
    bool secondAtHalfway = false;
    void OnTransitionStarted(vylPageTransition*) override { ++started; }
    void OnTransitionHalfway(vylPageTransition* transition) override {
        ++halfway;
        // Read inside the callback, because a step past the duration ends the transition within
        // the same Update() and the test cannot ask it afterwards.
        secondAtHalfway = transition->GetSecondPage() != nullptr;
    }
};

// Gate is a group in Yard's scene and Yard the page itself, so the log shows both how often the
// object was created and that this came before the page was entered.
const char* const kScripts = R"(
event Gate.OnCreate { log('gate create'); }
event Yard.OnEnter { log('yard enter'); }
)";

class TransitionRendererTest : public StoryFixture {
protected:
    // Whether the captured page wraps the target's surface.
    static bool Wraps(const qrTexture* page, const vylRenderTarget* target) {
        // Compares surfaces, not pixels: true means the page is tied to that target, even while
        // its snapshot is still queued and nothing has been drawn. A page not yet captured is null
        // and gives false.
        return page && target && page->GetDeviceTexture() == target->GetSurface();
    }
    // Only Yard's scene has a layer "Court" holding "Gate" (Hall has "Main" and "Door"), so
    // finding both means the scenes were exchanged.
    bool YardOnStage() {
        const qrObject* court = app->GetCamera()->FindChild("Court");
        return court && court->FindChild("Gate");
    }
};

TEST_F(TransitionRendererTest, AStartCapturesThePagesTheTransitionNeedsAndSendsOnCreateOnce) {
    struct Case {
        const char* type;
        bool incomingAtStart;
    };
    for (const Case c : {Case{"cross", true}, Case{"color", false}}) {
        SCOPED_TRACE(c.type);
        Start(std::string(R"(<Transition type=")") + c.type + R"(" time="1" pause="false"/>)", kScripts);
        Watch watch;
        // Added after Start(), which makes the application and its renderer, and before the page
        // change, so that the start itself is counted.
        Renderer().AddObserver(&watch);
        // Drops whatever was logged while Hall started; the lines compared below begin with the
        // page change.
        lines.clear();
        GoToYard();
        ASSERT_TRUE(Renderer().IsRunning());
        vylPageTransition* transition = Renderer().GetTransition();
        EXPECT_EQ(transition->GetTypeKey(), c.type);
        EXPECT_EQ(watch.started, 1);
        EXPECT_TRUE(Wraps(transition->GetFirstPage(), Renderer().GetTarget(0)));
        EXPECT_EQ(Wraps(transition->GetSecondPage(), Renderer().GetTarget(1)), c.incomingAtStart);
        // The outgoing page's snapshot, and the incoming one's when needed from the start.
        EXPECT_EQ(Renderer().GetQueuedCount(), c.incomingAtStart ? 2u : 1u);
        EXPECT_TRUE(YardOnStage());
        EXPECT_EQ(lines, (Lines{"gate create", "yard enter"}));

        // Half time: a transition that needs the incoming page late takes it from the live scene.
        app->OnUpdate(0.5f);
        // With both pages taken at the start there is no half-time phase, so the crossfade sends
        // no such notification, while the colour fade sends one at 0.5.
        EXPECT_EQ(watch.halfway, c.incomingAtStart ? 0 : 1);
        EXPECT_TRUE(Wraps(transition->GetSecondPage(), Renderer().GetTarget(1)));
        EXPECT_EQ(Renderer().GetQueuedCount(), 2u); // both pages wait for the next frame either way
        app->OnUpdate(0.5f);
        EXPECT_FALSE(Renderer().IsRunning());
        // Still the same two lines: neither the capture at half time nor the end of the transition
        // may create the page's objects or enter the page a second time.
        EXPECT_EQ(lines, (Lines{"gate create", "yard enter"}));
        // The observer lives on this loop's stack and the renderer belongs to the application, so
        // it is taken off before either goes away.
        Renderer().RemoveObserver(&watch);
        app.reset();
    }
}

TEST_F(TransitionRendererTest, AFirstStepPastTheDurationCapturesNotifiesAndEndsInOneUpdate) {
    Start(R"(<Transition type="flash" time="0.5" pause="false"/>)");
    Watch watch;
    Renderer().AddObserver(&watch);
    GoToYard();
    ASSERT_TRUE(Renderer().IsRunning());
    // Drives the renderer alone, without the story. The step of 2 s passes both half time (0.25)
    // and the end (0.5) of this transition.
    Renderer().Update(2.0f);
    EXPECT_EQ(watch.halfway, 1);
    EXPECT_TRUE(watch.secondAtHalfway);
    // One snapshot queued at the start and one at half time; no frame has been drawn to use them
    // up, and the end of the transition leaves them queued.
    EXPECT_EQ(Renderer().GetQueuedCount(), 2u);
    EXPECT_FALSE(Renderer().IsRunning());
    Renderer().RemoveObserver(&watch);
}

TEST_F(TransitionRendererTest, PauseHoldsTheStoryStillWhileTheTransitionRuns) {
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "no pause");
        Start(std::string(R"(<Transition type="turn-left" time="1" pause=")") + (pause ? "true" : "false") +
              R"("/>)");
        GoToYard();
        ASSERT_TRUE(Renderer().IsRunning());
        // The story may update during a transition exactly when "pause" is false.
        EXPECT_EQ(Renderer().KeepsUpdating(), !pause);
        // Removes the entries of Hall's action, so that only Yard's remain to be compared.
        test::Journal().clear();
        app->OnUpdate(0.25f);
        app->OnUpdate(0.25f);
        EXPECT_NEAR(Renderer().GetTransition()->GetElapsed(), 0.5f, 1e-6f); // it runs all the same
        // Each story update adds one entry: the first starts Yard's action, the second ticks it.
        // While paused, neither update reaches the action.
        EXPECT_EQ(test::Journal(), pause ? Lines{} : (Lines{"start yard", "tick yard"}));
        app->OnUpdate(0.5f); // the transition ends in the first update of the frame
        EXPECT_FALSE(Renderer().IsRunning());
        // Because the transition ends before the story is updated, the paused story already gets
        // this frame's update and starts its action; the other one gets its second tick.
        EXPECT_EQ(test::Journal(),
                  pause ? Lines{"start yard"} : (Lines{"start yard", "tick yard", "tick yard"}));
        app.reset();
    }
}

TEST_F(TransitionRendererTest, ATimeOfZeroChangesThePageAtOnceWithTheStepsTaken) {
    for (const char* type : {"color", "cross"}) {
        SCOPED_TRACE(type);
        Start(std::string(R"(<Transition type=")") + type + R"(" time="0"/>)", kScripts);
        lines.clear();
        GoToYard();
        // Nothing is left running, yet the page, its objects and the script events must come out
        // as they do with a timed transition.
        EXPECT_FALSE(Renderer().IsRunning());
        EXPECT_TRUE(YardOnStage());
        EXPECT_EQ(lines, (Lines{"gate create", "yard enter"}));
        // The crossfade still queued the incoming page's snapshot.
        EXPECT_EQ(Renderer().GetQueuedCount(), std::string(type) == "cross" ? 2u : 1u);
        // True means the transition was accepted, not that it is still running: with a time of 0
        // it is over by the time the call returns.
        EXPECT_TRUE(Renderer().StartTransition(Yard()));
        app.reset();
    }
}

TEST_F(TransitionRendererTest, AnUnknownTypeOrNoTransitionChangesThePageAtOnceAndNothingElse) {
    struct Case {
        const char* transition;
        bool transitionsOn;
    };
    // An unregistered type, an empty type, no element at all, and a valid type with transitions
    // switched off. The first asks for a pause, which must have no effect when nothing starts.
    for (const Case& c : {Case{R"(<Transition type="swirl" time="1" pause="true"/>)", true},
                          Case{R"(<Transition type="" time="1"/>)", true}, Case{"", true},
                          // Off while a saved game is restored.
                          Case{R"(<Transition type="cross" time="1"/>)", false}}) {
        SCOPED_TRACE(c.transition);
        Start(c.transition, kScripts);
        // Set between Start(), which makes a new application, and the page change it is meant to
        // affect.
        app->SetTransitionsEnabled(c.transitionsOn);
        Watch watch;
        Renderer().AddObserver(&watch);
        lines.clear();
        GoToYard();
        EXPECT_FALSE(Renderer().IsRunning());
        EXPECT_TRUE(Renderer().KeepsUpdating());
        EXPECT_EQ(watch.started, 0);
        EXPECT_TRUE(YardOnStage());
        EXPECT_EQ(lines, (Lines{"gate create", "yard enter"}));
        // Called directly, the renderer refuses the first three cases for want of a registered
        // type. The last has a valid "cross", and the call returns true although the application's
        // page change above went without a transition.
        EXPECT_EQ(Renderer().StartTransition(Yard()), !c.transitionsOn);
        Renderer().RemoveObserver(&watch);
        app.reset();
    }
}

TEST_F(TransitionRendererTest, ANewTransitionReplacesTheRunningOne) {
    Start(R"(<Transition type="flip" time="2"/>)");
    GoToYard();
    // Moves the clock off 0, so that the elapsed time of 0 checked below can only belong to the
    // replacement.
    Renderer().Update(0.5f);
    const vylPageTransition* first = Renderer().GetTransition();
    ASSERT_NE(first, nullptr);
    // The type and time are read from the page's settings when a transition starts, so changing
    // them here does not touch the flip under way.
    Yard()->GetTransitionSettings().SetType("gradcolor-ne");
    Yard()->GetTransitionSettings().SetTime(1.0f);
    ASSERT_TRUE(Renderer().StartTransition(Yard()));
    ASSERT_NE(Renderer().GetTransition(), nullptr);
    // The replacement is told by its type, clock and duration rather than by its address, which
    // the allocator could hand out again.
    EXPECT_EQ(Renderer().GetTransition()->GetTypeKey(), "gradcolor-ne");
    EXPECT_EQ(Renderer().GetTransition()->GetElapsed(), 0.0f);
    EXPECT_EQ(Renderer().GetTransition()->GetDuration(), 1.0f);
    Frame(); // the old one is gone (ASan)
}

TEST_F(TransitionRendererTest, ADisplayModeSwitchStopsTheTransitionAndTheNextFitMakesTheTargetsAgain) {
    Start(R"(<Transition type="gradcross-w" time="1"/>)");
    GoToYard();
    ASSERT_TRUE(Renderer().IsRunning());
    // Both targets go with the switch, and a transition cannot go on without the pages captured in
    // them, so it is stopped too.
    app->SwitchDisplayMode(false, 800, 600);
    EXPECT_FALSE(Renderer().IsRunning());
    EXPECT_EQ(Renderer().GetTarget(0), nullptr);
    EXPECT_EQ(Renderer().GetTarget(1), nullptr);
    Frame(); // the queued snapshots have no target any more
    // The frame empties the queue even though there was nothing to draw into; otherwise old
    // snapshots would wait for the targets made next.
    EXPECT_EQ(Renderer().GetQueuedCount(), 0u);
    app->FitStageToScreen();
    ASSERT_NE(Renderer().GetTarget(0), nullptr);
    EXPECT_TRUE(Renderer().GetTarget(1)->CanRender());
}

TEST_F(TransitionRendererTest, TargetsMadeAnewWhileSnapshotsAreQueuedDropThemAndTheTransitionGoesOn) {
    // Two types that capture both pages at the start and three that take the incoming one at half
    // time, since each kind has a different queue when the targets change.
    for (const char* type : {"cross", "turn-right", "gradcolor-s", "flash", "color"}) {
        SCOPED_TRACE(type);
        Start(std::string(R"(<Transition type=")") + type + R"(" time="1"/>)");
        GoToYard();
        // The first letter is enough for "turn-right", but "cross" shares its own with "color" and
        // is compared whole.
        ASSERT_EQ(Renderer().GetQueuedCount(), std::string(type) == "cross" || type[0] == 't' ? 2u : 1u);
        app->FitStageToScreen();
        Frame();
        EXPECT_EQ(Renderer().GetQueuedCount(), 0u);
        // Past half time (0.5) but short of the end (1.0): the late types capture the incoming
        // page into the new targets here, and the frame after it draws with them.
        app->OnUpdate(0.6f);
        Frame();
        EXPECT_TRUE(Renderer().IsRunning());
        app.reset();
    }
}

} // namespace
