/*
 * Checks how qrInputManager hands numbered events to mouse and keyboard listeners, and above all
 * what happens when listeners come and go during a dispatch. Recorders write each call into a log
 * shared by the test, so comparing that log checks both who was called and in which order.
 * DispatchEvent walks from the newest listener to the oldest; a handled mouse event stops it, and
 * so does removing a listener during the walk. The manager is a singleton that also remembers the
 * pointer position, so the fixture destroys it after each test to give the next one a fresh start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/qrInputManager.h"
#include "input/qrKeyboardListener.h"
#include "input/qrMouseListener.h"

namespace {

using Log = std::vector<std::string>;

// Records every call as "<name>:<slot>:<x>,<y>,<value>" and runs an optional action.
class Recorder : public qrMouseListener, public qrKeyboardListener {
public:
    // The log is held by reference and must outlive the recorder. Recorders given the same log
    // show their calls in one common order.
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

    std::function<void(qrMouseEvent&)> onMouse;
    std::function<void()> onKey;

    void OnMouseDown(qrMouseEvent& e) override { Mouse("down", e); }
    void OnMouseUp(qrMouseEvent& e) override { Mouse("up", e); }
    void OnMouseMove(qrMouseEvent& e) override { Mouse("move", e); }
    void OnRightDown(qrMouseEvent& e) override { Mouse("rdown", e); }
    void OnRightUp(qrMouseEvent& e) override { Mouse("rup", e); }
    void OnMiddleDown(qrMouseEvent& e) override { Mouse("mdown", e); }
    void OnMiddleUp(qrMouseEvent& e) override { Mouse("mup", e); }
    void OnMouseWheel(qrMouseEvent& e) override { Mouse("wheel", e); }
    void OnKeyDown(std::int32_t key) override { Key("kdown", key); }
    void OnKeyUp(std::int32_t key) override { Key("kup", key); }

private:
    // The entry is written before the action runs, for two reasons: the action may destroy this
    // recorder, and it may change the event, which the log should show as it arrived.
    void Mouse(const char* slot, qrMouseEvent& e) {
        log_.push_back(name_ + ":" + slot + ":" + std::to_string(e.x) + "," + std::to_string(e.y) + "," +
                       std::to_string(e.value));
        // A copy, so that an action that destroys this listener does not destroy itself.
        if (auto action = onMouse) action(e);
    }
    // Key entries hold only the key, as in "A:kdown:65", because the keyboard callbacks receive no
    // event record and so no position.
    void Key(const char* slot, int key) {
        log_.push_back(name_ + ":" + slot + ":" + std::to_string(key));
        if (auto action = onKey) action();
    }

    std::string name_;
    Log& log_;
};

// A widget that unregisters itself when it goes away, as buttons and the cursor do.
class Widget : public Recorder {
public:
    using Recorder::Recorder;
    // Instance() would create a manager that is no longer there, so existence is asked first. Only
    // the mouse registration is withdrawn here.
    ~Widget() override {
        if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
    }
};

class InputManagerTest : public ::testing::Test {
protected:
    // Runs after the test body, so widgets local to a test are destroyed while the manager still
    // exists and can unregister themselves.
    void TearDown() override { qrInputManager::Destroy(); }
    qrInputManager* im = qrInputManager::Instance();
    Log log;
};

TEST_F(InputManagerTest, EveryCodeReachesItsSlotNewestFirst) {
    Recorder older("A", log), newer("B", log);
    im->AddMouseListener(&older);
    im->AddMouseListener(&newer);
    im->AddKeyboardListener(&older);
    im->AddKeyboardListener(&newer);

    // The rows depend on their order: the move must come before the other mouse rows, which expect
    // its -12,34. Keys travel in a, a move uses a and b as the position, and the wheel takes its
    // value from a and ignores b, here 99.
    const struct {
        int code, a, b;
        const char* slot;
        const char* args;
    } cases[] = {
        {0, 65, 0, "kdown", "65"},         {1, 65, 0, "kup", "65"},
        {8, -12, 34, "move", "-12,34,0"}, // the move stores the position first
        {2, 0, 0, "down", "-12,34,0"},     {3, 0, 0, "up", "-12,34,0"},
        {4, 0, 0, "rdown", "-12,34,0"},    {5, 0, 0, "rup", "-12,34,0"},
        {6, 0, 0, "mdown", "-12,34,0"},    {7, 0, 0, "mup", "-12,34,0"},
        {9, -3, 99, "wheel", "-12,34,-3"},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_FALSE(im->DispatchEvent(c.code, c.a, c.b)) << c.code;
        const std::string tail = std::string(":") + c.slot + ":" + c.args;
        EXPECT_EQ(log, (Log{"B" + tail, "A" + tail})) << c.code;
    }
}

TEST_F(InputManagerTest, ClickWithoutListenersCarriesTheLastMove) {
    // The position is stored even though nobody is registered to hear the move. The later click
    // therefore reports 7,9 and not its own 100,100.
    EXPECT_FALSE(im->DispatchEvent(8, 7, 9));
    Recorder r("A", log);
    im->AddMouseListener(&r);
    im->DispatchEvent(2, 100, 100); // a and b of a click are not a position
    EXPECT_EQ(log, Log{"A:down:7,9,0"});
}

TEST_F(InputManagerTest, StartsAtItsDefaultPointerPosition) {
    Recorder r("A", log);
    im->AddMouseListener(&r);
    im->DispatchEvent(2, 0, 0);
    EXPECT_EQ(log, Log{"A:down:400,300,0"});
}

TEST_F(InputManagerTest, UnknownCodesDeliverNothing) {
    Recorder r("A", log);
    im->AddMouseListener(&r);
    im->AddKeyboardListener(&r);
    // 10 and -1 lie just outside the valid codes 0 to 9, and -8 would pass for a move if the sign
    // were lost.
    for (int code : {10, -1, -8, 1000})
        EXPECT_FALSE(im->DispatchEvent(code, 5, 5)) << code;
    EXPECT_TRUE(log.empty());
}

TEST_F(InputManagerTest, HandledEventStopsAtTheListenerThatTookIt) {
    Recorder older("A", log), newer("B", log);
    newer.onMouse = [](qrMouseEvent& e) { e.handled = true; };
    im->AddMouseListener(&older);
    im->AddMouseListener(&newer);
    EXPECT_TRUE(im->DispatchEvent(2, 0, 0));
    EXPECT_EQ(log, Log{"B:down:400,300,0"});
}

TEST_F(InputManagerTest, ListenersShareOneEventRecord) {
    Recorder older("A", log), newer("B", log);
    // Both listeners get the same record by reference. B logs the original 1 and then writes 42,
    // which is what A sees.
    newer.onMouse = [](qrMouseEvent& e) { e.value = 42; };
    im->AddMouseListener(&older);
    im->AddMouseListener(&newer);
    im->DispatchEvent(9, 1, 0);
    EXPECT_EQ(log, (Log{"B:wheel:400,300,1", "A:wheel:400,300,42"}));
}

TEST_F(InputManagerTest, KeyEventsCannotBeConsumed) {
    Recorder a("A", log), b("B", log);
    // B would consume a mouse event, and it is registered for the mouse too. A key event does not
    // run this action, so the older A still hears the key and the dispatch returns false.
    b.onMouse = [](qrMouseEvent& e) { e.handled = true; };
    im->AddKeyboardListener(&a);
    im->AddKeyboardListener(&b);
    im->AddMouseListener(&b);
    EXPECT_FALSE(im->DispatchEvent(0, 13, 0));
    EXPECT_EQ(log, (Log{"B:kdown:13", "A:kdown:13"}));
}

TEST_F(InputManagerTest, NullListenersAreIgnored) {
    im->AddMouseListener(nullptr);
    im->AddKeyboardListener(nullptr);
    EXPECT_FALSE(im->DispatchEvent(2, 0, 0));
    EXPECT_FALSE(im->DispatchEvent(0, 1, 0));
}

TEST_F(InputManagerTest, DuplicateListenerIsCalledTwiceAndRemovedOnce) {
    Recorder r("A", log);
    im->AddMouseListener(&r);
    im->AddMouseListener(&r);
    im->DispatchEvent(3, 0, 0);
    EXPECT_EQ(log.size(), 2u);
    // One removal takes out both entries of the same listener; otherwise the second event would
    // still be logged once.
    im->RemoveMouseListener(&r);
    log.clear();
    im->DispatchEvent(3, 0, 0);
    EXPECT_TRUE(log.empty());
}

// A listener that deletes itself mid-walk ends the walk; the next event reaches everyone
// again. Under AddressSanitizer a step onto the freed node would be a use after free.
TEST_F(InputManagerTest, SelfDestructionEndsOnlyThatDispatch) {
    Recorder oldest("A", log);
    auto doomed = std::make_unique<Widget>("W", log);
    Recorder newest("C", log);
    im->AddMouseListener(&oldest);
    im->AddMouseListener(doomed.get());
    im->AddMouseListener(&newest);
    doomed->onMouse = [&](qrMouseEvent&) { doomed.reset(); };

    // A walk cut short by a removal is not a handled event, so the result is false although A was
    // not reached.
    EXPECT_FALSE(im->DispatchEvent(2, 0, 0));
    EXPECT_EQ(log, (Log{"C:down:400,300,0", "W:down:400,300,0"}));
    log.clear();
    im->DispatchEvent(3, 0, 0);
    EXPECT_EQ(log, (Log{"C:up:400,300,0", "A:up:400,300,0"}));
}

// Destroying an older widget that the walk has not reached yet must not let the walk step
// onto it.
TEST_F(InputManagerTest, DestroyingALaterListenerEndsTheWalk) {
    auto victim = std::make_unique<Widget>("V", log);
    Recorder killer("K", log);
    // The victim is registered first, so the walk comes to the killer before it.
    im->AddMouseListener(victim.get());
    im->AddMouseListener(&killer);
    killer.onMouse = [&](qrMouseEvent&) { victim.reset(); };
    im->DispatchEvent(2, 0, 0);
    EXPECT_EQ(log, Log{"K:down:400,300,0"});
}

TEST_F(InputManagerTest, MouseRemovalEndsAKeyWalk) {
    Recorder a("A", log), b("B", log);
    auto widget = std::make_unique<Widget>("W", log);
    im->AddMouseListener(widget.get());
    im->AddKeyboardListener(&a);
    im->AddKeyboardListener(&b);
    // Removing a mouse listener ends a walk over the keyboard listeners as well: A misses this key
    // although the keyboard list did not change.
    b.onKey = [&] { widget.reset(); }; // a key that changes page tears widgets down
    im->DispatchEvent(0, 32, 0);
    EXPECT_EQ(log, Log{"B:kdown:32"});
    log.clear();
    // B's action runs again, but the widget is already gone, so nothing is removed and the walk
    // goes on to A.
    im->DispatchEvent(1, 32, 0);
    EXPECT_EQ(log, (Log{"B:kup:32", "A:kup:32"}));
}

// A keyboard listener that goes away mid-walk (the story player with its application) ends
// that walk; afterwards it hears nothing.
TEST_F(InputManagerTest, RemovedKeyboardListenerHearsNothingMore) {
    Recorder a("A", log), b("B", log);
    im->AddKeyboardListener(&a);
    im->AddKeyboardListener(&b);
    b.onKey = [&] { im->RemoveKeyboardListener(&b); };
    im->DispatchEvent(0, 32, 0);
    EXPECT_EQ(log, Log{"B:kdown:32"});
    log.clear();
    im->DispatchEvent(1, 32, 0);
    EXPECT_EQ(log, Log{"A:kup:32"});
}

// A widget destroyed between frames must not swallow the next click of the listeners that
// remain.
TEST_F(InputManagerTest, RemovalOutsideADispatchDoesNotCutTheNextOne) {
    Recorder a("A", log), b("B", log);
    im->AddMouseListener(&a);
    {
        Widget w("W", log);
        im->AddMouseListener(&w);
    }
    im->AddMouseListener(&b);
    // Like the widget's removal above, this happens between events. If either left a stop mark
    // behind, the next walk would end after B and A would miss the click.
    im->RemoveMouseListener(nullptr);
    im->DispatchEvent(2, 0, 0);
    EXPECT_EQ(log, (Log{"B:down:400,300,0", "A:down:400,300,0"}));
}

TEST_F(InputManagerTest, ListenerAddedDuringAWalkWaitsForTheNextEvent) {
    Recorder a("A", log), b("B", log), late("L", log);
    a.onMouse = [&](qrMouseEvent&) { im->AddMouseListener(&late); };
    im->AddMouseListener(&a);
    im->AddMouseListener(&b);
    im->DispatchEvent(2, 0, 0);
    EXPECT_EQ(log, (Log{"B:down:400,300,0", "A:down:400,300,0"}));
    log.clear();
    // Without this, A would register the late listener again on the second event. It now comes
    // first, being the newest.
    a.onMouse = nullptr;
    im->DispatchEvent(3, 0, 0);
    EXPECT_EQ(log, (Log{"L:up:400,300,0", "B:up:400,300,0", "A:up:400,300,0"}));
}

// An event dispatched from inside a listener that removes a listener ends the outer walk too.
TEST_F(InputManagerTest, RemovalInANestedDispatchEndsTheOuterWalk) {
    Recorder oldest("A", log), outer("O", log);
    auto victim = std::make_unique<Widget>("V", log);
    im->AddMouseListener(&oldest);
    im->AddMouseListener(victim.get());
    im->AddMouseListener(&outer);
    victim->onMouse = [&](qrMouseEvent&) { victim.reset(); };
    bool nested = false;
    // The flag keeps the move dispatched here from starting another one when it reaches this same
    // listener.
    outer.onMouse = [&](qrMouseEvent&) {
        if (nested) return;
        nested = true;
        im->DispatchEvent(8, 1, 1);
    };
    im->DispatchEvent(2, 0, 0);
    // O hears the click and sends the move, O and V hear the move, and V then destroys itself.
    // That ends the inner walk before A and the outer one as well, so neither V nor A hears the
    // click.
    EXPECT_EQ(log, (Log{"O:down:400,300,0", "O:move:1,1,0", "V:move:1,1,0"}));
}

TEST_F(InputManagerTest, DestroyForgetsListenersAndExistsDoesNotCreate) {
    Recorder r("A", log);
    im->AddMouseListener(&r);
    qrInputManager::Destroy();
    EXPECT_FALSE(qrInputManager::Exists());
    { Widget w("W", log); } // its destructor must not bring the manager back
    EXPECT_FALSE(qrInputManager::Exists());
    // The old pointer is dead after Destroy, so it is fetched again. The new manager starts
    // without listeners, and TearDown destroys it.
    im = qrInputManager::Instance();
    EXPECT_FALSE(im->DispatchEvent(2, 0, 0));
    EXPECT_TRUE(log.empty());
}

TEST_F(InputManagerTest, SystemDevicesAreUnavailable) {
    EXPECT_FALSE(im->InitKeyboard(nullptr));
    EXPECT_FALSE(im->InitMouse(nullptr));
    Recorder r("A", log);
    im->AddMouseListener(&r);
    // With no device opened, polling must deliver nothing, even with a listener registered.
    im->Poll();
    EXPECT_TRUE(log.empty());
}

} // namespace
