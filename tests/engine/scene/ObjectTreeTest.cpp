// The scene tree: adding, inserting, removing, replacing and queued removals, the update order
// (children, then removals, then modifiers) and modifier bookkeeping. Run under ASan, so a
// freed object still reachable from a list shows up as a use after free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "render/qrDirectXDevice.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrContainer.h"

using scenetest::Events;
using scenetest::Probe;
using scenetest::ProbeModifier;

namespace {

// The event log is shared by the tests, and root deletes the children left in it when the fixture
// is destroyed, after the test body has ended. Clearing the log in SetUp keeps those late entries
// out of the next test. Objects handed to root must therefore be on the heap, and whatever a test
// takes out of root without deletion it has to delete itself.
class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override { Events().clear(); }

    std::vector<std::string> Names(const std::vector<qrObject*>& list) {
        std::vector<std::string> names;
        for (const qrObject* o : list)
            names.push_back(o->GetName());
        return names;
    }

    // Sets the flag before the object is handed over, so that adding, inserting or replacing finds
    // it and can enter the object in the behind-parent list as well.
    Probe* Behind(const std::string& name) {
        auto* p = new Probe(name);
        p->SetBehindParent(true);
        return p;
    }

    qrContainer root{"root"};
};

using Strings = std::vector<std::string>;

// The child list grows as a; a b1; b2 a b1; then c at index 1 gives b2 c a b1. Index 99 is past
// the end and appends d, and index 0 puts e in front. The behind-parent list keeps its own order,
// in which b2 comes after b1 although it precedes it among the children.
TEST_F(ObjectTreeTest, AddAndInsertKeepOrderAndTheBehindParentList) {
    root.AddChild(new Probe("a"));
    root.AddChild(Behind("b1"));
    root.AddChild(Behind("b2"), true); // first among children, last among behind-parent ones
    root.InsertChild(new Probe("c"), 1);
    root.InsertChild(new Probe("d"), 99);
    root.InsertChild(new Probe("e"), 0);
    EXPECT_EQ(Names(root.GetChildren()), (Strings{"e", "b2", "c", "a", "b1", "d"}));
    EXPECT_EQ(Names(root.GetBehindParentChildren()), (Strings{"b1", "b2"}));
    for (qrObject* child : root.GetChildren())
        EXPECT_EQ(child->GetParent(), &root);

    // Adding or inserting null returns null and leaves the list alone: the count at the end is
    // still six. Index 6 is then the first one out of range, and name lookup minds upper and lower
    // case.
    EXPECT_EQ(root.AddChild(nullptr), nullptr);
    EXPECT_EQ(root.InsertChild(nullptr, 0), nullptr);
    EXPECT_EQ(root.GetChild(6), nullptr);
    EXPECT_EQ(root.GetChild(2)->GetName(), "c");
    EXPECT_EQ(root.FindChild("a")->GetName(), "a");
    EXPECT_EQ(root.FindChild("A"), nullptr);
    EXPECT_EQ(root.GetChildCount(), 6u);
}

TEST_F(ObjectTreeTest, RemoveChildUnlinksEverywhereAndReportsStrangers) {
    Probe* kept = new Probe("kept");
    Probe* behind = Behind("behind");
    root.AddChild(kept);
    root.AddChild(behind);
    // Queued first on purpose: the direct removal below deletes the object, so it also has to take
    // it out of the queue, or the next update would delete it a second time.
    root.QueueChildRemoval(behind);

    EXPECT_TRUE(root.RemoveChild(behind, true));
    EXPECT_TRUE(root.GetBehindParentChildren().empty());
    EXPECT_TRUE(root.GetPendingRemovals().empty()); // nothing freed is left queued

    // Without deletion the object passes to the caller with its parent cleared. The second call
    // finds no such child and reports false, and the test deletes the object itself.
    EXPECT_TRUE(root.RemoveChild(kept, false));
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_FALSE(root.RemoveChild(kept, false));
    EXPECT_FALSE(root.RemoveChild(nullptr, true));
    delete kept;
    root.Update(0.1f); // nothing queued survives to touch freed memory
    // The first entry comes from RemoveChild, the second from the test's own delete. The update in
    // between adds nothing.
    EXPECT_EQ(Events(), (Strings{"delete behind", "delete kept"}));
}

TEST_F(ObjectTreeTest, QueuedRemovalsRunAfterEverySiblingUpdated) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    Probe* stranger = new Probe("stranger");
    root.AddChild(a);
    root.AddChild(b);
    // Runs in the middle of root's walk over its children, where deleting the object at once would
    // pull it out from under its own update. Queueing puts that off until the siblings are done.
    a->onUpdate = [&](Probe* self) {
        root.QueueChildRemoval(self);
        root.QueueChildRemoval(self); // twice: removed and deleted once
        root.QueueChildRemoval(stranger);
        root.QueueChildRemoval(nullptr);
    };
    root.AddModifier(new ProbeModifier("m"));
    // Drops the "attach mod m" entry that adding the modifier has just logged, so the list below
    // holds nothing but the update.
    Events().clear();

    root.Update(0.1f);
    EXPECT_EQ(Events(), (Strings{"update a", "update b", "delete a", "update mod m"}));
    EXPECT_EQ(Names(root.GetChildren()), Strings{"b"});
    EXPECT_TRUE(root.GetPendingRemovals().empty());
    // The stranger is dropped from the queue without being deleted, so it still belongs to the
    // test, which frees it next.
    EXPECT_EQ(stranger->GetParent(), nullptr); // not a child: dropped untouched
    delete stranger;
}

TEST_F(ObjectTreeTest, DestroyModifierDeletesTheChildOnceTheSiblingsUpdated) {
    Probe* doomed = new Probe("doomed");
    root.AddChild(doomed);
    root.AddChild(new Probe("after"));
    doomed->AddModifier(new qrObjectModDestroy(3.0f));

    // Two of the three seconds pass, so both children are still there. The next update adds the
    // last second and the modifier asks the parent to remove its object.
    root.Update(2.0f);
    EXPECT_EQ(root.GetChildCount(), 2u);
    Events().clear();
    root.Update(1.0f);
    // The sibling that comes later is still updated before the deletion, since the modifier goes
    // through the parent's removal queue instead of deleting its own target.
    EXPECT_EQ(Events(), (Strings{"update doomed", "update after", "delete doomed"}));
    EXPECT_EQ(Names(root.GetChildren()), Strings{"after"});

    // Without a parent the removal has nowhere to go: the modifier still finishes.
    Probe lonely("lonely");
    // A time of zero is already up at the first update, even one with a step of zero. The object
    // lives on the stack here, so the modifier must not delete it.
    lonely.AddModifier(new qrObjectModDestroy(0.0f));
    lonely.Update(0.0f);
    EXPECT_TRUE(lonely.GetModifiers().empty());
}

TEST_F(ObjectTreeTest, ChildrenAddedDuringTheWalkAreUpdatedInTheSameWalk) {
    Probe* a = new Probe("a");
    root.AddChild(a);
    a->onUpdate = [&](Probe* self) {
        self->onUpdate = nullptr;
        root.AddChild(new Probe("late"));
        root.InsertChild(new Probe("early"), 0); // moves a; the walk goes on after it
    };
    // The list starts as a, becomes a late, and after the insertion is early a late. The walk goes
    // on behind a wherever it now stands, so late gets its update and a does not get a second one.
    // The object put in front has been passed and waits for the next update.
    root.Update(0.1f);
    EXPECT_EQ(Events(), (Strings{"update a", "update late"}));
}

TEST_F(ObjectTreeTest, ReplaceChildKeepsTheBehindParentListTrue) {
    Probe* old = Behind("old");
    Probe* other = Behind("other");
    root.AddChild(old);
    root.AddChild(other);
    // The entry in the removal queue has to go when the object is replaced. Left there, it would
    // point to an object the caller deletes below.
    root.QueueChildRemoval(old);

    Probe* fresh = Behind("fresh");
    EXPECT_EQ(root.ReplaceChild(old, fresh), old);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(fresh->GetParent(), &root);
    EXPECT_EQ(Names(root.GetChildren()), (Strings{"fresh", "other"}));
    // The newcomer takes the place of the old object in both lists, instead of being appended
    // behind "other".
    EXPECT_EQ(Names(root.GetBehindParentChildren()), (Strings{"fresh", "other"}));
    EXPECT_TRUE(root.GetPendingRemovals().empty());
    delete old; // the caller's now: nothing of root may reach it any more
    root.Update(0.1f);
    EXPECT_EQ(root.GetChildCount(), 2u);

    // This one is not drawn behind its parent, so the replacement must drop the entry of "other"
    // from that list without adding a new one.
    Probe* front = new Probe("front");
    EXPECT_EQ(root.ReplaceChild(other, front), other);
    EXPECT_EQ(Names(root.GetBehindParentChildren()), Strings{"fresh"});
    delete other;

    Probe stray("stray");
    Probe unused("unused");
    // A first argument that is not a child changes nothing, and the replacement stays without a
    // parent. That matters to the caller: both objects are on the stack and root must not take
    // them over.
    EXPECT_EQ(root.ReplaceChild(&stray, &unused), nullptr);
    EXPECT_EQ(unused.GetParent(), nullptr);
    // Null on either side is refused before anything is unlinked, so the count stays at two.
    EXPECT_EQ(root.ReplaceChild(nullptr, &stray), nullptr);
    EXPECT_EQ(root.ReplaceChild(front, nullptr), nullptr);
    EXPECT_EQ(root.GetChildCount(), 2u);
}

TEST_F(ObjectTreeTest, RemoveAllChildrenEmptiesEveryListAndDeletesOnRequest) {
    Probe* kept = new Probe("kept");
    Probe* behind = Behind("b");
    root.AddChild(kept);
    root.AddChild(behind);
    root.QueueChildRemoval(kept);
    // Empties the three lists but leaves the objects alive, including the one already queued for
    // removal. They are the caller's to delete from here on.
    root.RemoveAllChildren(false);
    EXPECT_EQ(root.GetChildCount(), 0u);
    // Refilling the list (a canvas root, every frame) allocates nothing.
    EXPECT_GE(root.GetChildren().capacity(), 2u);
    EXPECT_TRUE(root.GetBehindParentChildren().empty());
    EXPECT_TRUE(root.GetPendingRemovals().empty());
    delete kept;
    delete behind;

    root.AddChild(new Probe("x"));
    Events().clear();
    root.RemoveAllChildren(true);
    EXPECT_EQ(Events(), Strings{"delete x"});
}

// A borrowed child stays its owner's whatever the object that lists it does: removing it, a
// queued removal, emptying the list with deletion and deleting the lister all leave it alone.
TEST_F(ObjectTreeTest, BorrowedChildrenAreListedButNeverDeleted) {
    qrContainer owner{"owner"};
    Probe* shared = new Probe("shared");
    owner.AddChild(shared);
    {
        // The inner scope makes the lister die before the owner, while it still lists the borrowed
        // object.
        qrContainer lister{"lister"};
        lister.AddChild(new Probe("own"));
        // Lists the object without taking it over: its parent stays the owner, although the lister
        // now updates it along with its own child.
        lister.LinkChild(shared);
        EXPECT_EQ(Names(lister.GetChildren()), (Strings{"own", "shared"}));
        EXPECT_TRUE(lister.IsLinkedChild(shared));
        EXPECT_EQ(shared->GetParent(), &owner);

        // For a borrowed child the queued removal just ends the listing. The object still gets its
        // update in the same walk, because the queue is handled after the children.
        lister.QueueChildRemoval(shared);
        lister.Update(0.1f);
        EXPECT_EQ(Names(lister.GetChildren()), (Strings{"own"}));
        lister.LinkChild(shared);
        EXPECT_TRUE(lister.RemoveChild(shared, true));
        lister.LinkChild(shared);
        lister.RemoveAllChildren(true);
        // The log covers the three ways out used so far. "own" was deleted when the list was
        // emptied, while the borrowed object has been updated and nothing more.
        EXPECT_EQ(Events(), (Strings{"update own", "update shared", "delete own"}));
        // Linked once more so that the lister's destructor, too, meets a borrowed child. Were it
        // deleted there, the owner would be left with a dangling pointer.
        lister.LinkChild(shared);
    }
    EXPECT_EQ(owner.GetChild(0), shared);
    EXPECT_EQ(shared->GetParent(), &owner);
    Events().clear();
    owner.RemoveAllChildren(true);
    EXPECT_EQ(Events(), (Strings{"delete shared"}));
}

// The debug build checks the tree after every update: a child that names another parent stops
// the program at the update that finds it.
TEST_F(ObjectTreeTest, TheTreeCheckStopsAChildThatNamesAnotherParent) {
#ifdef NDEBUG
    GTEST_SKIP() << "the tree check runs in debug builds";
#else
    // In this style the child process of a death test starts the test program anew and runs this
    // test up to the death statement, instead of carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Probe* stray = new Probe("stray");
    root.AddChild(new Probe("fine"));
    root.AddChild(stray);
    // A sound tree has to pass the check, so the stop below can be put down to the changed parent.
    root.Update(0.1f);
    qrContainer other{"other"};
    // Changes what the child says about its parent and nothing else: root still lists it, and the
    // two now contradict each other.
    stray->SetParent(&other);
    EXPECT_DEATH(root.Update(0.1f), "assertion failed: .*a child's parent is its parent");
    // The death happened in another process, so this one still has the mismatched tree. The link
    // is put right before root is destroyed.
    stray->SetParent(&root);
#endif
}

TEST_F(ObjectTreeTest, MakingAnObjectMakesNoGraphicsDevice) {
    // Removes a device that an earlier test may have left, since the last expectation is about the
    // whole program.
    qrDirectXDevice::Destroy();
    Probe probe("alone");
    EXPECT_EQ(probe.GetDevice(), nullptr);
    EXPECT_FALSE(qrDirectXDevice::Exists());
}

TEST_F(ObjectTreeTest, FinishedModifierIsDeletedAndTheWalkGoesOn) {
    // The second argument makes the probe finish at its first update, as the log shows. The
    // modifier without it stays on the object.
    auto* first = new ProbeModifier("first", 1);
    root.AddModifier(first);
    root.AddModifier(new ProbeModifier("second"));
    auto* third = new ProbeModifier("third", 1);
    root.AddModifier(third);
    root.Update(0.1f);
    // Deleting "first" moves "second" into its place. A walk that simply stepped to the next index
    // would miss it, so its update in this list is what counts.
    EXPECT_EQ(Events(),
              (Strings{"attach mod first", "attach mod second", "attach mod third", "update mod first",
                       "detach mod first", "delete mod first", "update mod second", "update mod third",
                       "detach mod third", "delete mod third"}));
    ASSERT_EQ(root.GetModifiers().size(), 1u);
    EXPECT_EQ(root.GetModifiers()[0]->GetTypeKey(), "second");
}

TEST_F(ObjectTreeTest, ModifierChangingTheListDuringTheWalkIsSafe) {
    auto* remover = new ProbeModifier("remover", 1);
    // Removes an entry in front of the running one and appends another, so both the position and
    // the length of the list change under the walk. The list goes from victim remover last to
    // remover last newcomer, then to last newcomer, and ends as just last.
    remover->onUpdate = [](qrObject* target) {
        target->RemoveModifier("victim");
        target->AddModifier(new ProbeModifier("newcomer", 1));
    };
    root.AddModifier(new ProbeModifier("victim"));
    root.AddModifier(remover);
    root.AddModifier(new ProbeModifier("last"));
    root.Update(0.1f);
    // The newcomer joins the walk at the end and runs in the same frame.
    EXPECT_EQ(Events(),
              (Strings{"attach mod victim", "attach mod remover", "attach mod last", "update mod victim",
                       "update mod remover", "detach mod victim", "delete mod victim", "attach mod newcomer",
                       "detach mod remover", "delete mod remover", "update mod last", "update mod newcomer",
                       "detach mod newcomer", "delete mod newcomer"}));
    ASSERT_EQ(root.GetModifiers().size(), 1u);
    EXPECT_EQ(root.GetModifiers()[0]->GetTypeKey(), "last");
}

TEST_F(ObjectTreeTest, AddModifierReplacesTheSameKeyOnlyWhenAsked) {
    root.AddModifier(new ProbeModifier("alpha"));
    // With both flags false the second modifier of the same key joins the first, so a key need not
    // be unique on an object.
    root.AddModifier(new ProbeModifier("alpha"), false, false);
    EXPECT_EQ(root.GetModifiers().size(), 2u);
    Events().clear();
    // One of the two "alpha" modifiers goes and the new one comes, so the count stays at two. The
    // old one is detached and deleted before the new one is attached, and the new one is told that
    // it is being restored.
    root.AddModifier(new ProbeModifier("alpha"), true, true);
    EXPECT_EQ(Events(), (Strings{"detach mod alpha", "delete mod alpha", "attach mod alpha restoring"}));
    EXPECT_EQ(root.GetModifiers().size(), 2u);

    root.AddModifier(nullptr);
    EXPECT_FALSE(root.RemoveModifier("none"));
    EXPECT_EQ(root.FindModifier("none"), nullptr);
    ProbeModifier* found = static_cast<ProbeModifier*>(root.FindModifier("alpha"));
    // Detaching hands the modifier back without deleting it, so the second call no longer finds it
    // and the test has to free it.
    EXPECT_TRUE(root.DetachModifier(found));
    EXPECT_FALSE(root.DetachModifier(found));
    delete found;
}

TEST_F(ObjectTreeTest, DestructionDeletesChildrenThenDetachesModifiers) {
    auto* parent = new Probe("parent");
    parent->AddChild(new Probe("child"));
    parent->AddModifier(new ProbeModifier("m1"));
    parent->AddModifier(new ProbeModifier("m2"));
    Events().clear();
    delete parent;
    // "delete parent" comes first because the destructor of a derived class runs before that of
    // its base, where children and modifiers are released. The children go before the modifiers,
    // which are detached and then deleted one after the other.
    EXPECT_EQ(Events(), (Strings{"delete parent", "delete child", "detach mod m1", "delete mod m1",
                                 "detach mod m2", "delete mod m2"}));
}

TEST_F(ObjectTreeTest, InvisibleChildStillUpdatesAndRunsItsModifiers) {
    Probe* hidden = new Probe("hidden");
    // Being hidden concerns drawing alone: timers and movements on a hidden object have to run on.
    hidden->SetVisible(false);
    hidden->AddModifier(new ProbeModifier("m"));
    root.AddChild(hidden);
    Events().clear();
    root.Update(0.1f);
    EXPECT_EQ(Events(), (Strings{"update hidden", "update mod m"}));
}

TEST_F(ObjectTreeTest, NotifyParentAndLayoutsRaiseTheLayingOutFlag) {
    Probe parent("parent");
    Probe* child = new Probe("child");
    parent.AddChild(child);
    child->SetRelativeSize(qrDimension("50%,10"));
    // Resizing the parent lays out the child: 50% of 100 is 50, while the plain 10 is taken as it
    // stands. The flag must be down again once the layout is over.
    parent.SetSizeXY(100, 100);
    EXPECT_FALSE(parent.IsLayingOut());
    EXPECT_EQ(child->GetSize(), (qrVector2{50, 10}));
    child->NotifyParent();
    // The count is 1 after one explicit notification, so neither adding the child nor the layout
    // from above may report back to the parent.
    EXPECT_EQ(parent.childrenChanged, 1);
    EXPECT_FALSE(child->IsLayingOut());
}

} // namespace
