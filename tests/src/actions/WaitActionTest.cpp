// The shared bases of the actions: timed actions under the action runner (every blocking
// mode, the common attributes and their defaults, a restore in the middle of the time), the
// target lookup of object actions and the "Actor" choice of actor actions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryActions.h"
#include "actions/vylActActorBase.h"
#include "actions/vylActManipulate.h"
#include "actions/vylPropMessage.h"
#include "app/qrEngineObjectTypes.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylActionList.h"
#include "story/vylActionRegistry.h"
#include "story/vylActionRunner.h"
#include "story/vylActionSerializer.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylStoryManager.h"

namespace {

// The actions in a list are made by the registry, so they cannot be handed an object to report to
// and write here instead. The journal lives as long as the process, and the fixture's constructor
// empties it for each test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Timed, 3 seconds unless "time" says otherwise: "t-timed".
class TimedAction : public vylWaitAction {
public:
    static constexpr const char* kKey = "t-timed";
    static constexpr const char* kDisplayName = "Timed";
    static constexpr const char* kDescription = "Runs for a time";
    // The time is set in the constructor, before any element is loaded, so an element without
    // "time" leaves it at 3 seconds.
    TimedAction() : vylWaitAction(1) { time_ = 3.0f; }
    // The line is written before the timer starts, because StartTimer may already mark the action
    // as done, for instance when the time is zero.
    void Execute() override {
        Journal().push_back("start");
        StartTimer();
    }
    // Of the two journal classes only this one records its finish, so "finish" in the journal
    // always comes from a timed action.
    void Finish() override { Journal().push_back("finish"); }
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

// Not timed: only "wait" matters, and it is done in Execute: "t-quick".
class QuickAction : public vylWaitAction {
public:
    static constexpr const char* kKey = "t-quick";
    static constexpr const char* kDisplayName = "Quick";
    static constexpr const char* kDescription = "Done at once";
    QuickAction() : vylWaitAction(2) {}
    void Execute() override {
        Journal().push_back("quick");
        SetDone(true);
    }
    // The call is recorded and then passed on to the base, so the update itself works as it does
    // for any other untimed action.
    void Update(float dt) override {
        Journal().push_back("quick update");
        vylWaitAction::Update(dt);
    }
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

class TargetAction : public vylActManipulate {
public:
    TargetAction() : vylActManipulate(0) {}
    void Execute() override {}
    // Keeps the object that the last SetTarget found, or null if it found none. The pointer owns
    // nothing and is good only while the stage that holds the object exists.
    void CaptureTargetState(vylObject* target) override { captured = target; }
    TimingPlace GetTimingPlace() const override { return TimingPlace::kNone; }
    std::string GetKey() const override { return "t-target"; }
    std::string GetDescription() const override { return ""; }
    std::string GetDisplayName() const override { return ""; }
    vylObject* captured = nullptr;
};

// The using declaration makes the base's method public, so that a test can call it directly with a
// serializer of its own.
class ActorAction : public vylActActorBase {
public:
    using vylActActorBase::SyncActor;
};

// The services are declared before the runner, so they are built first and are still there when
// the runner is destroyed.
class WaitAction : public ::testing::Test {
protected:
    // Both classes have to be registered before a test calls List, since loading turns "t-timed"
    // and "t-quick" into actions by their type.
    WaitAction() {
        Journal().clear();
        vylActionRegistry* registry = StoryActions();
        registry->RegisterAction<TimedAction>("Story", qrColor(), false);
        registry->RegisterAction<QuickAction>("Story", qrColor(), false);
    }
    // A bad element is reported with EXPECT and not ASSERT, because a fatal assertion needs a
    // function that returns nothing.
    static std::unique_ptr<vylActionList> List(const std::string& children) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse("<Page>" + children + "</Page>"));
        auto list = std::make_unique<vylActionList>();
        list->Load(&xml);
        return list;
    }
    // Hands over the lines and empties the journal, so each check sees only what has happened
    // since the one before.
    std::vector<std::string> Take() {
        std::vector<std::string> lines = Journal();
        Journal().clear();
        return lines;
    }

    test::ScopedStoryServices services;
    vylActionRunner runner;
};

using Lines = std::vector<std::string>;

TEST_F(WaitAction, TheRunnerPassesEachBlockingModeAsItsActionSays) {
    // Without "wait" a timed action does not block; "50%" is half a second.
    auto page =
        List("<Action type=\"t-timed\"/><Action type=\"t-quick\" wait=\"true\"/>"
             "<Action type=\"t-timed\" wait=\"true\" time=\"50%\"/><Action type=\"label\" name=\"end\"/>");
    // The unchecked casts rely on the order in the list above: places 0 and 2 hold timed actions.
    auto* first = static_cast<vylWaitAction*>(page->GetAction(0));
    EXPECT_FALSE(first->GetWait());
    EXPECT_FALSE(first->IsBlocking());
    EXPECT_FLOAT_EQ(first->GetTime(), 3.0f);        // no "time": the class's own
    EXPECT_FALSE(page->GetAction(1)->IsBlocking()); // not timed: never blocks
    auto* timed = static_cast<vylWaitAction*>(page->GetAction(2));
    EXPECT_FLOAT_EQ(timed->GetTime(), 0.5f);
    EXPECT_TRUE(timed->IsBlocking());

    // The runner is given a bare pointer and the test keeps the list, which must outlive its run.
    runner.PushContext(page.get(), 1);
    // One update goes through every action that does not block and stops at the first that does.
    // The first action writes "start" but no "finish", although it counts as done.
    runner.Update(0.1f);
    // The first finishes at once, never updated; the quick one too; the timed one blocks.
    EXPECT_EQ(Take(), (Lines{"start", "quick", "start"}));
    EXPECT_TRUE(first->IsDone());
    // After 0.3 seconds the half second is not over and the action is still the current one. The
    // next 0.3 ends it, and the same update passes the label and empties the runner.
    runner.Update(0.3f);
    EXPECT_EQ(runner.GetCurrentAction(), timed);
    runner.Update(0.3f);
    EXPECT_EQ(Take(), (Lines{"finish"}));
    EXPECT_TRUE(runner.IsEmpty());

    // A blocking action done inside Execute is updated once, in the next frame.
    auto blocking = std::make_unique<vylActionList>();
    auto action = std::make_unique<QuickAction>();
    // The second argument makes the action block although its class is not timed, which "wait" in
    // an element does not do.
    action->SetWait(true, true);
    blocking->Append(std::move(action));
    runner.PushContext(blocking.get(), 2);
    runner.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"quick"}));
    EXPECT_FALSE(runner.IsEmpty());
    runner.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"quick update"}));
    EXPECT_TRUE(runner.IsEmpty());
}

TEST_F(WaitAction, ATimeOfZeroOrLessOrNoNumberIsDoneAtOnce) {
    // NaN needs its own place here: every comparison with it is false, so a plain test for "zero
    // or less" would let it through and the action might never end.
    const float times[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float time : times) {
        TimedAction action;
        action.SetTime(time);
        action.Execute();
        EXPECT_TRUE(action.IsDone()) << time;
        // Being done and being blocking are separate: a time of zero ends the action but does not
        // change its mode.
        EXPECT_TRUE(action.IsBlocking());
    }
    TimedAction idle;
    // This one still has its 3 seconds but does not block, so Execute marks it done at once. The
    // ten seconds given to Update afterwards must not move its counter.
    idle.SetWait(true, false);
    idle.Execute();
    EXPECT_TRUE(idle.IsDone());
    idle.Update(10.0f);
    EXPECT_FLOAT_EQ(idle.GetCounter(), 0.0f);
}

TEST_F(WaitAction, ARestoredTimedActionWaitsItsWholeTimeAgainAndEndsExactly) {
    auto page = List("<Action type=\"t-timed\" wait=\"true\" time=\"3\"/><Action type=\"label\"/>");
    runner.PushContext(page.get(), 1);
    // The update of no length only starts the action, so the next one puts the counter at exactly
    // 2 of 3 seconds.
    runner.Update(0.0f);
    runner.Update(2.0f);
    qrXML saved("Actions");
    runner.Save(&saved);
    // The run state is written ("counter") but the restore starts from the element.
    EXPECT_NE(saved.ToString().find("<CurrentAction counter=\"2\"/>"), std::string::npos) << saved.ToString();
    EXPECT_NE(saved.ToString().find("<Action type=\"t-timed\" wait=\"true\" time=\"3\"/>"),
              std::string::npos);

    vylActionRunner restored;
    restored.Load(&saved);
    // Drops the lines of the first run and any written while restoring. As only "finish" is found
    // at the end, the updates after the restore do not execute the action a second time.
    Take();
    // Had the 2 seconds from before the save been kept, this update would make 4 and end the
    // action. It is still running, and the next second brings it to exactly 3, where it ends.
    restored.Update(2.0f);
    EXPECT_FALSE(restored.IsEmpty());
    restored.Update(1.0f);
    EXPECT_EQ(Take(), (Lines{"finish"}));
    EXPECT_TRUE(restored.IsEmpty());

    // Called by itself, LoadState does take over the counter. An action that is not timed has no
    // counter to save, so its element stays bare.
    TimedAction state;
    qrXML counter;
    ASSERT_TRUE(counter.Parse("<CurrentAction counter=\"1.5\"/>"));
    EXPECT_TRUE(state.LoadState(&counter));
    EXPECT_FLOAT_EQ(state.GetCounter(), 1.5f);
    QuickAction untimed;
    qrXML none("CurrentAction");
    EXPECT_TRUE(untimed.SaveState(&none));
    EXPECT_EQ(none.ToString(), "<CurrentAction/>\n");
}

TEST_F(WaitAction, TimingPropertiesBelongToTimedClassesAndSetTheBlockingMode) {
    TimedAction timed;
    qrPropertySheet sheet;
    // The sheet is built first, since the timing properties join the section this call opens with
    // the action's title.
    timed.BuildPropertySheet(&sheet);
    timed.AddTimingProperties(&sheet);
    ASSERT_EQ(sheet.GetSections().size(), 1u);
    EXPECT_EQ(sheet.GetSections()[0].title, "[Action] Timed");
    const auto& properties = sheet.GetSections()[0].properties;
    ASSERT_EQ(properties.size(), 3u); // after the title
    EXPECT_EQ(properties[1]->GetLabel(), "Time (sec)");
    EXPECT_EQ(properties[2]->GetLabel(), "Wait to complete");
    // The property acts on the action straight away: changing "Wait to complete" changes whether
    // the action blocks, with no further step.
    properties[2]->SetBool(false);
    EXPECT_FALSE(timed.IsBlocking());
    properties[2]->SetBool(true);
    EXPECT_TRUE(timed.IsBlocking());

    QuickAction quick;
    qrPropertySheet none;
    quick.BuildPropertySheet(&none);
    quick.AddTimingProperties(&none);
    // The title is all there is: for an untimed class AddTimingProperties adds nothing.
    EXPECT_EQ(none.GetSections()[0].properties.size(), 1u);
}

TEST_F(WaitAction, ObjectActionsFindTheirTargetInTheCurrentSceneWhenAsked) {
    // The type registry is shared by the process and may have been filled by an earlier test, so
    // the engine types are registered only if "Group" is not known yet.
    if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    vylStoryManager story;
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Story><Chapter><Page><Scene><Layer><Group name=\"Door\"/></Layer></Scene></Page>"
                          "</Chapter></Story>"));
    story.ReadStructure(&xml);
    TargetAction action;
    qrXML element;
    ASSERT_TRUE(element.Parse("<Action type=\"t-target\" object=\"door\"/>"));
    ASSERT_TRUE(action.Load(&element));
    EXPECT_EQ(action.FindTarget(), nullptr); // no current page
    qrObject stage;
    // The lookup needs both steps: the page has to be the current one, and its stage has to be
    // built, before the door exists as an object that can be found.
    story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
    story.BuildCurrentStage(&stage);
    vylObject* door = action.FindTarget(); // names compare without case
    ASSERT_NE(door, nullptr);
    action.SetTarget("");
    EXPECT_EQ(action.captured, nullptr);
    // Setting the name looks the object up and passes it to CaptureTargetState. An empty name
    // passes null.
    action.SetTarget("Door");
    EXPECT_EQ(action.captured, door);
    qrXML saved("Action");
    ASSERT_TRUE(action.Save(&saved));
    EXPECT_EQ(saved.ToString(), "<Action object=\"Door\"/>\n");
    // The stage was declared after the story and so is destroyed before it. The reset lets the
    // story drop its page while both still exist.
    story.Reset();
}

TEST_F(WaitAction, TheActorChoiceWithoutActorsIsAMessage) {
    ActorAction action;
    qrXML element;
    ASSERT_TRUE(element.Parse("<Action actor=\"hero\"/>"));
    // The mode given to the serializer decides the direction: here SyncActor reads the attribute
    // into the action.
    vylActionSerializer reader(element, vylActionSerializer::kLoading);
    action.SyncActor(reader);
    EXPECT_EQ(action.GetActor(), "hero");
    qrPropertySheet sheet;
    // The title opens the section to which the actor properties are added and takes the first
    // place in it, so the actor is found at 1 and the message at 2.
    sheet.AddTitle("t");
    action.AddActorProperty(&sheet, false);
    const auto& properties = sheet.GetSections()[0].properties;
    ASSERT_EQ(properties.size(), 3u); // after the title
    EXPECT_EQ(properties[1]->GetLabel(), "Actor");
    EXPECT_TRUE(properties[1]->IsReadOnly());
    // Another kind of property would give null here, and the assertion below then ends the test
    // before the pointer is used.
    const auto* message = dynamic_cast<const vylPropMessage*>(properties[2].get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetMessage(), "There are no actors available");
    EXPECT_EQ(message->GetType(), 13);
}

} // namespace
