// The editing aids, driven as the authoring tool drives them: a story application on the
// offscreen device with a page on stage (not playing), the manipulator enabled, input through
// the input manager. Selection by click, Ctrl, Shift and rubber band; the 5-pixel threshold;
// moves, rotations, scales, resizes and pivot moves with their snapping and limits; the right
// button's cancel; keys; the overlay's frame; the undo history with its records; and actions
// edited live: a transform's target, the actor an entrance previews, the camera's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "actions/vylActTransform.h"
#include "app/vylApplication.h"
#include "core/qrWeakRef.h"
#include "input/qrInputManager.h"
#include "render/qrDirectXDevice.h"
#include "story/editing/vylSceneManipulator.h"
#include "story/editing/vylUndoHistory.h"
#include "story/editing/vylUndoMultiMove.h"
#include "story/editing/vylUndoTransform.h"
#include "story/vylActionRegistry.h"
#include "story/vylCastManager.h"
#include "story/vylChapter.h"
#include "story/vylCursorNotifier.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "text/qrTextBase.h"

namespace {

using storytest::Parse;

constexpr float kPi = 3.14159265358979f;

const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Edit">
  <Settings canvas-size="800,600"/>
</Project>)";

// Objects at stage pixels: Box (100,100) 50 x 40, Crate (300,100) 40 x 40, Note (100,300)
// 200 x 50 (a text), Hero (500,300) 60 x 60.
const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11">
      <Scene><Layer name="Main">
        <Group name="Box" position="100,100" size="50,40"/>
        <Group name="Crate" position="300,100" size="40,40"/>
        <Text name="Note" position="100,300" size="200,50" text="Hello"/>
        <Group name="Hero" position="500,300" size="60,60"/>
      </Layer></Scene>
      <Action type="t-block" id="a" ticks="100000"/>
    </Page>
  </Chapter>
  <Cast><Member id="anna" name="Anna"><Group name="anna" size="60,80"/></Member></Cast>
</Story>)";

enum Code {
    kKeyDown = 0,
    kKeyUp = 1,
    kLeftDown = 2,
    kLeftUp = 3,
    kRightDown = 4,
    kMove = 8,
    kMiddleDown = 6
};
enum Key { kShift = 306, kCtrl = 308, kAlt = 307, kRight = 316, kDown = 317 };

struct Watch : qrObserver<vylSceneManipulator>, qrObserver<vylCursorNotifier> {
    void OnSelectionChanged() override { ++changed; }
    void OnCutRequest() override { ++cuts; }
    void OnPasteRequest() override { ++pastes; }
    void OnObjectMoved(qrObject*) override { ++moved; }
    void OnCursorChange(vylCursorKind cursor) override { cursors.push_back(cursor); }
    int changed = 0, cuts = 0, pastes = 0, moved = 0;
    std::vector<vylCursorKind> cursors;
};

// A transform action that owns position and size and notes what live editing writes into it.
class EditedTransform : public vylActTransform {
public:
    EditedTransform() : vylActTransform(kPosition | kSize) {}
    void Execute() override {}
    std::string GetKey() const override { return "t-edited"; }
    std::string GetDescription() const override { return "Edited"; }
    std::string GetDisplayName() const override { return "Edited"; }
    void SetPosition(qrVector2 position) override { positions.push_back(position); }
    void SetSize(qrVector2 size, qrVector2) override { sizes.push_back(size); }
    void SetRotation(float) override { ++rotations; }
    std::vector<qrVector2> positions, sizes;
    int rotations = 0;
};

class SceneManipulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        settings.noFit = true; // the editing view: stage unscaled, the overlay drawn
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        qrXML project = Parse(kProject);
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = Parse(kStory);
        app->GetStoryManager().ReadStructure(&story);
        app->GetStoryManager().SetCurrentPage(app->GetStoryManager().GetChapter(0)->GetPage(0), 0);
        app->FitStageToScreen();
        app->RenderBackground(); // places the stage: its top-left at window (-400, -300)
        m = app->GetManipulator();
        ASSERT_NE(m, nullptr);
        m->AddObserver(&watch);
        vylCursorNotifier::Instance()->AddObserver(&watch);
        Object("Hero")->SetActor(true);
        vylUndoHistory::Instance()->Clear();
    }
    void TearDown() override {
        if (vylCursorNotifier::Exists()) vylCursorNotifier::Instance()->RemoveObserver(&watch);
        app.reset();
    }
    vylObject* Object(const char* name) { return app->GetStoryManager().GetCurrentScene()->FindObject(name); }
    qrObject* Live(const char* name) { return Object(name)->GetInstance(); }
    // Input at a stage pixel.
    static void At(float x, float y) {
        qrInputManager::Instance()->DispatchEvent(kMove, static_cast<int>(x - 400.0f),
                                                  static_cast<int>(y - 300.0f));
    }
    static void Send(int code, int key = 0) { qrInputManager::Instance()->DispatchEvent(code, key, 0); }
    static void Click(float x, float y) {
        At(x, y);
        Send(kLeftDown);
        Send(kLeftUp);
    }
    // A handle drag: its mode is set by the press.
    static void Drag(float fromX, float fromY, float toX, float toY, bool release = true) {
        At(fromX, fromY);
        Send(kLeftDown);
        At(toX, toY);
        if (release) Send(kLeftUp);
    }
    // A move: it starts once the pointer is 6 pixels away, and follows the pointer from there.
    static void MoveDrag(float fromX, float fromY, float toX, float toY, bool release = true) {
        At(fromX, fromY);
        Send(kLeftDown);
        At(fromX + 6.0f, fromY);
        At(toX + 6.0f, toY);
        if (release) Send(kLeftUp);
    }
    static void WithKey(int key, const std::function<void()>& what) {
        Send(kKeyDown, key);
        what();
        Send(kKeyUp, key);
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (const vylObject* object : m->GetSelection())
            names.push_back(object->GetName());
        return names;
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
    vylSceneManipulator* m = nullptr;
    Watch watch;
};

TEST_F(SceneManipulatorTest, DisabledItTakesNoInput) {
    m->SetEnabled(false);
    watch.cursors.clear();
    Click(120, 120);
    EXPECT_TRUE(Selected().empty());
    m->Select(Object("Box"), false);
    WithKey(kRight, [] {});
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{100, 100}));
    At(10, 10);
    Send(kMiddleDown);
    At(50, 50);
    EXPECT_EQ(app->GetViewOffset(), (qrVector2{0, 0}));
    EXPECT_TRUE(watch.cursors.empty());
    EXPECT_EQ(m->GetDragMode(), vylSceneManipulator::kNone);
}

TEST_F(SceneManipulatorTest, SelectsByClickCtrlShiftAndRubberBandButNeverActors) {
    Click(120, 120);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Box"}));
    EXPECT_EQ(m->GetSingleTypeName(), "Group");
    WithKey(kShift, [] { Click(310, 110); });
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Box", "Crate"}));
    EXPECT_EQ(m->GetSingleSelection(), nullptr);
    WithKey(kCtrl, [] { Click(120, 120); });
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Crate"}));
    Click(510, 310); // the actor
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Crate"}));
    Click(700, 550); // empty space
    EXPECT_TRUE(Selected().empty());
    // A band over everything takes all but the actor.
    Drag(50, 50, 700, 500);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Box", "Crate", "Note"}));
    // The right button on an unselected object selects it alone; actors are left alone.
    At(120, 120);
    Send(kRightDown);
    Send(5);
    At(510, 310);
    Send(kRightDown);
    Send(5);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Box", "Crate", "Note"}));
    Click(700, 550);
    At(310, 110);
    Send(kRightDown);
    Send(5);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Crate"}));
}

TEST_F(SceneManipulatorTest, AMoveStartsBeyondFivePixelsAndIsRecorded) {
    Click(120, 120);
    Drag(120, 120, 125, 115, false);
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{100, 100})); // 5 pixels: not yet
    At(126, 120);
    At(140, 130); // the move starts at the threshold: 14, 10 from there
    Send(kLeftUp);
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{114, 110}));
    ASSERT_EQ(vylUndoHistory::Instance()->GetUndoList().size(), 1u);
    EXPECT_STREQ(vylUndoHistory::Instance()->GetUndoList().back()->Description(), "Transform object");
    EXPECT_TRUE(vylUndoHistory::Instance()->Undo());
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{100, 100}));
    EXPECT_TRUE(vylUndoHistory::Instance()->Redo());
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{114, 110}));

    // Several selected move together and make one record.
    WithKey(kShift, [] { Click(310, 110); });
    MoveDrag(310, 110, 330, 140);
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{134, 140}));
    EXPECT_EQ(Live("Crate")->GetPosition(), (qrVector2{320, 130}));
    EXPECT_STREQ(vylUndoHistory::Instance()->GetUndoList().back()->Description(), "Move multiple objects");
    EXPECT_TRUE(vylUndoHistory::Instance()->GetRedoList().empty());
}

TEST_F(SceneManipulatorTest, ShiftSnapsToEdgesTheGridAndTurnsOfTwentyTwoAndAHalfDegrees) {
    Click(120, 120);
    // Near the left edge: the box's left edge goes to 0; y goes down to the grid.
    WithKey(kShift, [] { MoveDrag(120, 120, 28, 157); });
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{0, 128}));
    // Near the right edge (800): the right edge goes to it.
    WithKey(kShift, [] { MoveDrag(20, 140, 764, 140); });
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{750, 128}));

    // Rotation: the handle is 32 pixels right of the pivot (the top-left corner here).
    Live("Box")->SetPosition({300, 300});
    const qrVector2 pivot{300, 300};
    WithKey(kShift, [&] {
        // From the handle a quarter turn and a bit: snapped to a multiple of 22.5 degrees.
        Drag(pivot.x + 32, pivot.y, pivot.x + 100 * std::cos(1.2f), pivot.y + 100 * std::sin(1.2f));
    });
    const float rotation = Live("Box")->GetRotation();
    const float steps = rotation / (kPi / 8.0f);
    EXPECT_NEAR(steps, std::round(steps), 1e-4) << rotation;
    EXPECT_NEAR(std::fabs(rotation), kPi / 8.0f * 3.0f, 1e-3) << rotation; // 69 degrees: 67.5
}

TEST_F(SceneManipulatorTest, APointerOnThePivotLeavesTheRotationAlone) {
    Click(120, 120);
    // From the rotation handle right onto the pivot, where no direction is left.
    Drag(132, 100, 100, 100, false);
    EXPECT_EQ(m->GetDragMode(), vylSceneManipulator::kRotate);
    EXPECT_FALSE(std::isnan(Live("Box")->GetRotation()));
    EXPECT_FLOAT_EQ(Live("Box")->GetRotation(), 0.0f);
    Send(kLeftUp);
    EXPECT_FALSE(std::isnan(Live("Box")->GetRotation()));
}

TEST_F(SceneManipulatorTest, ScaleNeverGoesBelowAHundredth) {
    Click(120, 120);
    Drag(150, 140, 100, 100); // the bottom-right corner onto the pivot and beyond
    EXPECT_FLOAT_EQ(Live("Box")->GetScale(), 0.01f);
}

TEST_F(SceneManipulatorTest, PivotMovesKeepTheObjectInPlace) {
    Click(120, 120);
    Send(kKeyDown, kCtrl);
    Send(kKeyDown, kShift);
    Send(kKeyDown, kAlt);
    Drag(120, 120, 124, 121); // near the middle: snapped to it
    Send(kKeyUp, kAlt);
    Send(kKeyUp, kShift);
    Send(kKeyUp, kCtrl);
    EXPECT_EQ(Live("Box")->GetPivot(), (qrVector2{25, 20}));
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{125, 120}));
    EXPECT_EQ(Live("Box")->GetWorldPosition(), (qrVector2{-300, -200})); // the same place on screen
}

TEST_F(SceneManipulatorTest, TheFillerTextGoesWhenTheDragEndsHoweverItEnds) {
    auto* note = static_cast<qrTextBase*>(Live("Note"));
    Click(150, 320);
    Drag(300, 325, 350, 325, false); // the right edge
    EXPECT_EQ(note->GetText(), vylSceneManipulator::FillerText());
    EXPECT_EQ(vylSceneManipulator::FillerText().size(), 1787u);
    EXPECT_TRUE(note->GetWrap());
    Send(kLeftUp);
    EXPECT_EQ(note->GetText(), "Hello");
    EXPECT_EQ(note->GetSize(), (qrVector2{250, 50}));

    // Disabled, or play starting, in the middle of the drag.
    Click(150, 320);
    Drag(350, 325, 360, 325, false);
    EXPECT_EQ(note->GetText(), vylSceneManipulator::FillerText());
    m->SetEnabled(false);
    EXPECT_EQ(note->GetText(), "Hello");
    m->SetEnabled(true);
    Click(150, 320);
    Drag(360, 325, 370, 325, false);
    // Play starts with the stage rebuilt from the definitions, which kept the text.
    ASSERT_TRUE(app->StartPlay());
    EXPECT_EQ(static_cast<qrTextBase*>(Live("Note"))->GetText(), "Hello");
    Send(kLeftUp);
}

TEST_F(SceneManipulatorTest, TheRightButtonPutsTheObjectBackAsItWasAtThePress) {
    Click(120, 120);
    const vylObjectTransform before = Object("Box")->GetTransform();
    Drag(150, 140, 200, 220, false); // scaling by the bottom-right corner
    EXPECT_NE(Live("Box")->GetScale(), before.scale);
    Send(kRightDown);
    Send(kLeftUp);
    EXPECT_FLOAT_EQ(Live("Box")->GetScale(), before.scale);
    MoveDrag(120, 120, 200, 200, false);
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{180, 180}));
    Send(kRightDown);
    Send(kLeftUp);
    EXPECT_EQ(Live("Box")->GetPosition(), before.position);
    EXPECT_TRUE(vylUndoHistory::Instance()->GetUndoList().empty()); // cancelled drags leave no record
}

TEST_F(SceneManipulatorTest, KeysNudgeAndAskForCutAndPaste) {
    Click(120, 120);
    WithKey(kRight, [] {});
    WithKey(kShift, [] { WithKey(kDown, [] {}); });
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{101, 110}));
    EXPECT_EQ(watch.moved, 2);
    // Ctrl+X clears Ctrl: a following V is no paste.
    Send(kKeyDown, kCtrl);
    WithKey('X', [] {});
    WithKey('V', [] {});
    Send(kKeyUp, kCtrl);
    EXPECT_EQ(watch.cuts, 1);
    EXPECT_EQ(watch.pastes, 0);
    WithKey(kCtrl, [] { WithKey('V', [] {}); });
    EXPECT_EQ(watch.pastes, 1);
    // Ignored while a story plays.
    m->Select(Object("Box"), false);
    m->SetEditing(false);
    m->Select(Object("Box"), false);
    WithKey(kRight, [] {});
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{101, 110}));
}

TEST_F(SceneManipulatorTest, TheSelectedObjectIsFramedInGreen) {
    Click(120, 120);
    app->Tick();
    const test::Pixels frame = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    ASSERT_EQ(frame.width, 800u);
    // The box's bottom edge (stage y 140, the window's pixel row too) away from the handles
    // and the pivot's marks; inside the box nothing green.
    const bool edge = test::ColorNear(frame.At(140, 139), 0xFF00FF00, 8) ||
                      test::ColorNear(frame.At(140, 140), 0xFF00FF00, 8);
    EXPECT_TRUE(edge) << test::ColorText(frame.At(140, 139)) << " " << test::ColorText(frame.At(140, 140));
    EXPECT_FALSE(test::ColorNear(frame.At(140, 130), 0xFF00FF00, 8));
}

TEST_F(SceneManipulatorTest, AManipulatorGoneHearsNoMoreKeys) {
    auto extra = std::make_unique<vylSceneManipulator>(app.get());
    extra.reset();
    WithKey(kShift, [] {}); // ASan: nothing reaches the deleted listener
    Click(120, 120);
}

// ---------------------------------------------------------------- the undo history

struct CountedRecord : vylUndo {
    explicit CountedRecord(int* discarded, int* deleted) : discarded_(discarded), deleted_(deleted) {}
    ~CountedRecord() override { ++*deleted_; }
    void Undo() override {}
    void Redo() override {}
    void Discard() override { ++*discarded_; }
    const char* Description() const override { return "Counted"; }
    int* discarded_;
    int* deleted_;
};

TEST_F(SceneManipulatorTest, TheHistoryKeepsTheHundredNewestAndAPushForgetsTheRedoList) {
    vylUndoHistory* history = vylUndoHistory::Instance();
    int discarded = 0, deleted = 0;
    std::vector<vylUndo*> records;
    for (int i = 0; i < 101; ++i) {
        records.push_back(new CountedRecord(&discarded, &deleted));
        history->Push(records.back());
    }
    history->Push(nullptr);
    ASSERT_EQ(history->GetUndoList().size(), 100u);
    EXPECT_EQ(history->GetUndoList().front().get(), records[1]);
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(deleted, 1);
    ASSERT_TRUE(history->Undo());
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(history->GetRedoList().size(), 2u);
    history->Push(new CountedRecord(&discarded, &deleted));
    EXPECT_TRUE(history->GetRedoList().empty());
    EXPECT_EQ(discarded, 3);
    EXPECT_EQ(history->GetUndoList().size(), 99u);
    history->Clear();
    EXPECT_EQ(deleted, 102);
}

TEST_F(SceneManipulatorTest, RecordsSwapAndUndoTheirObjects) {
    vylObject* box = Object("Box");
    vylObject* crate = Object("Crate");
    // Each call swaps: undo, then redo, puts the objects back where the move left them.
    Live("Box")->SetPosition({10, 20});
    Live("Crate")->SetPosition({30, 40});
    vylUndoMultiMove move({box, crate}, {{100, 100}, {300, 100}});
    EXPECT_STREQ(move.Description(), "Move multiple objects");
    move.Undo();
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{100, 100}));
    EXPECT_EQ(Live("Crate")->GetPosition(), (qrVector2{300, 100}));
    move.Redo();
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{10, 20}));
    EXPECT_EQ(Live("Crate")->GetPosition(), (qrVector2{30, 40}));
    // Lists of unequal length: as many pairs as the shorter holds.
    vylUndoMultiMove shorter({box, crate}, {{1, 2}});
    shorter.Undo();
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{1, 2}));
    EXPECT_EQ(Live("Crate")->GetPosition(), (qrVector2{30, 40}));

    vylUndoTransform transform(box, 5, 6, 70, 80, 1, 2, 2.0f, 0.25f);
    EXPECT_STREQ(transform.Description(), "Transform object");
    transform.Undo();
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{5, 6}));
    EXPECT_EQ(Live("Box")->GetSize(), (qrVector2{70, 80}));
    EXPECT_FLOAT_EQ(Live("Box")->GetScale(), 2.0f);
    transform.Redo();
    EXPECT_EQ(Live("Box")->GetPosition(), (qrVector2{1, 2}));

    vylUndoTransform nobody(nullptr, 5, 6, 70, 80, 1, 2, 2.0f, 0.25f);
    nobody.Undo();
    nobody.Redo();

    // Records outlive their objects: a deleted object is passed over (ASan: no freed memory
    // reached), the others still swap.
    vylUndoTransform gone(box, 5, 6, 70, 80, 1, 2, 2.0f, 0.25f);
    vylUndoMultiMove both({box, crate}, {{7, 8}, {9, 10}});
    const qrWeakRef<vylObject> watch(box);
    app->GetStoryManager().GetCurrentScene()->RemoveObject(box, true);
    ASSERT_EQ(Object("Box"), nullptr);
    ASSERT_FALSE(watch); // deleted, not kept aside
    gone.Undo();
    gone.Redo();
    both.Undo();
    EXPECT_EQ(Live("Crate")->GetPosition(), (qrVector2{9, 10}));
}

TEST_F(SceneManipulatorTest, TheStoryEndEmptiesTheHistory) {
    Click(120, 120);
    MoveDrag(120, 120, 200, 200);
    ASSERT_EQ(vylUndoHistory::Instance()->GetUndoList().size(), 1u);
    ASSERT_TRUE(app->StartPlay());
    app->GetStoryPlayer().EndStory();
    EXPECT_TRUE(vylUndoHistory::Instance()->GetUndoList().empty());
}

} // namespace

TEST_F(SceneManipulatorTest, ATransformActionIsEditedLiveThroughItsOwnComponentsOfItsTargetOnly) {
    m->SetLockFlags(vylSceneManipulator::kLockDelete);
    EditedTransform action;
    action.SetTarget("Box"); // selects the target alone, quietly
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Box"}));
    EXPECT_EQ(watch.changed, 0);

    action.SetEditing(true);
    EXPECT_TRUE(m->IsActionEditing());
    // Position, size and a press selection stay; the rest (the rubber band too) is locked.
    EXPECT_EQ(m->GetLockFlags(), 0x7FF & ~(0x1 | 0x8 | 0x80));
    EXPECT_EQ(Live("Box")->GetEditingFlags() & 0x1u, 0x1u); // edge handles for the size
    MoveDrag(120, 120, 140, 130);
    ASSERT_FALSE(action.positions.empty());
    EXPECT_EQ(action.positions.back(), Live("Box")->GetPosition());
    EXPECT_EQ(action.positions.back(), (qrVector2{120, 110}));
    // Not its component, not its target.
    const std::size_t moves = action.positions.size();
    m->Notify(&qrObserver<vylSceneManipulator>::OnObjectRotated, Live("Box"));
    m->Notify(&qrObserver<vylSceneManipulator>::OnObjectMoved, Live("Crate"));
    EXPECT_EQ(action.rotations, 0);
    EXPECT_EQ(action.positions.size(), moves);
    m->Notify(&qrObserver<vylSceneManipulator>::OnObjectResized, Live("Box"));
    EXPECT_EQ(action.sizes, (std::vector<qrVector2>{{50, 40}}));

    action.SetEditing(false);
    EXPECT_FALSE(m->IsActionEditing());
    EXPECT_EQ(m->GetLockFlags(), vylSceneManipulator::kLockDelete);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Live("Box")->GetEditingFlags() & 0x1u, 0u);
    m->Notify(&qrObserver<vylSceneManipulator>::OnObjectMoved, Live("Box"));
    EXPECT_EQ(action.positions.size(), moves);

    // Another selection ends the editing; an action deleted while editing gives the locks back.
    action.SetEditing(true);
    Click(310, 110);
    EXPECT_FALSE(action.IsEditing());
    EXPECT_EQ(m->GetLockFlags(), vylSceneManipulator::kLockDelete);
    {
        EditedTransform gone;
        gone.SetTarget("Crate");
        gone.SetEditing(true);
    }
    EXPECT_EQ(m->GetLockFlags(), vylSceneManipulator::kLockDelete);
    EXPECT_FALSE(m->IsActionEditing());
}

// What the editor previews it edits: the actor an entrance at a custom position puts on stage,
// dragged, becomes the action's position.
TEST_F(SceneManipulatorTest, DraggingAPreviewedActorMovesItsEntrance) {
    std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create("actor-enter"));
    ASSERT_NE(action, nullptr);
    qrXML element = Parse(R"(<Action type="actor-enter" actor="anna" location="4" custom="600,400"/>)");
    ASSERT_TRUE(action->Load(&element));
    ASSERT_TRUE(action->ApplyPreview(true));
    vylObject* anna = app->GetStoryManager().GetCast().GetActorObject("anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(m->GetSingleSelection(), anna->GetInstance());

    MoveDrag(620, 420, 660, 450);
    EXPECT_EQ(anna->GetInstance()->GetPosition(), (qrVector2{640, 430}));
    qrXML written("Action");
    ASSERT_TRUE(action->Save(&written));
    EXPECT_EQ(written.ReadString("custom", ""), "640,430");
    EXPECT_EQ(action->GetCaption(), "Enter #ICON:Actor##LINE[anna]#END at (640, 430)");

    action->RevertPreview();
    EXPECT_EQ(app->GetStoryManager().GetCast().GetActorObject("anna"), nullptr);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(m->IsActionEditing());

    // Deleted while it is edited, it lets go of the actor's selection and the locks.
    ASSERT_TRUE(action->ApplyPreview(true));
    ASSERT_FALSE(Selected().empty());
    action.reset();
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(m->IsActionEditing());
    EXPECT_EQ(m->GetLockFlags(), 0);
}

// The camera's preview frame shows what the view will show: nudged, scaled by a corner and
// turned by its handle, it gives the action its pan, zoom and rotation.
TEST_F(SceneManipulatorTest, MovingScalingAndTurningTheCameraFrameSetsTheView) {
    std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create("camera"));
    ASSERT_NE(action, nullptr);
    qrXML element = Parse(R"(<Action type="camera" pan="0,0" zoom="2" rotation="0"/>)");
    ASSERT_TRUE(action->Load(&element));
    ASSERT_TRUE(action->ApplyPreview(true));
    qrObject* frame = m->GetSingleSelection();
    ASSERT_NE(frame, nullptr);
    ASSERT_FLOAT_EQ(frame->GetScale(), 0.5f); // the stage from 200,150 to 600,450
    const auto written = [&action] {
        qrXML xml("Action");
        EXPECT_TRUE(action->Save(&xml));
        return xml;
    };

    WithKey(kRight, [] {});
    WithKey(kDown, [] {});
    EXPECT_EQ(written().ReadString("pan", ""), "1,1");

    Drag(601, 451, 801, 601); // the bottom-right corner, away from the centre
    ASSERT_GT(frame->GetScale(), 0.5f);
    EXPECT_NEAR(written().ReadFloat("zoom", 0.0f), 1.0f / frame->GetScale(), 1e-5f); // written with %g

    const float reach = 32.0f; // the rotation handle, right of the pivot at 401,301
    Drag(401 + reach, 301, 401 + 100 * std::cos(1.2f), 301 + 100 * std::sin(1.2f));
    EXPECT_NEAR(frame->GetRotation(), 1.2f, 0.02f);
    EXPECT_NEAR(written().ReadFloat("rotation", 0.0f), frame->GetRotation(), 1e-5f);

    action->RevertPreview();
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(m->IsActionEditing());
}
