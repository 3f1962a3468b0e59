/*
 * Checks how an observable behaves when its list of observers changes while it is notifying them.
 * Subject sends a number to each Probe, which records it and may then run an action that adds,
 * removes or deletes observers in the middle of the pass. The last test uses the asset error
 * notifier, where an observer's answer decides whether the error reaches the debug log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrObservable.h"

class Subject;

// The specialisation has to come before Subject uses it, and Subject is declared ahead only so
// that it can be named here.
template <>
class qrObserver<Subject> {
public:
    virtual ~qrObserver() = default;
    virtual void OnPing(int value) { (void)value; }
};

class Subject : public qrObservable<Subject> {
public:
    void Ping(int value) { Notify(&qrObserver<Subject>::OnPing, value); }
};

namespace {

struct Probe : qrObserver<Subject> {
    std::vector<int> seen;
    std::function<void(int)> action;
    void OnPing(int value) override {
        // The value is recorded before the action runs, so a probe that detaches itself still
        // shows the call. The action is tested first because calling an empty std::function
        // throws.
        seen.push_back(value);
        if (action) action(value);
    }
};

TEST(Observable, SelfRemovalCallsOnceAndDetaches) {
    Subject s;
    Probe a, b;
    a.action = [&](int) { s.RemoveObserver(&a); };
    s.AddObserver(&a);
    s.AddObserver(&b);
    s.Ping(1);
    s.Ping(2);
    EXPECT_EQ(a.seen, std::vector<int>{1});
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(s.GetObserverCount(), 1u);
}

// A later observer removed (and deleted) by an earlier one is not called again in that pass;
// under AddressSanitizer a call would be a use after free.
TEST(Observable, ObserverDeletedDuringThePassIsNotCalled) {
    Subject s;
    Probe first;
    auto victim = std::make_unique<Probe>();
    Probe last;
    first.action = [&](int) {
        s.RemoveObserver(victim.get());
        victim.reset();
    };
    // The order matters: first must be called ahead of victim, so that victim is gone before its
    // turn comes.
    s.AddObserver(&first);
    s.AddObserver(victim.get());
    s.AddObserver(&last);
    s.Ping(7);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(last.seen, std::vector<int>{7});
    // The action runs again with victim already null, so this pass also removes a null observer,
    // which must do nothing.
    s.Ping(8);
    EXPECT_EQ(first.seen, (std::vector<int>{7, 8}));
    EXPECT_EQ(s.GetObserverCount(), 2u);
}

// The observer joins the end of the list during the only Ping, so hearing 3 means the pass also
// reaches entries added after it began.
TEST(Observable, AddedDuringThePassHearsTheSameNotification) {
    Subject s;
    Probe adder, added;
    adder.action = [&](int) { s.AddObserver(&added); };
    s.AddObserver(&adder);
    s.Ping(3);
    EXPECT_EQ(added.seen, std::vector<int>{3});
}

TEST(Observable, DuplicatesAndAbsentRemovalsAreQuiet) {
    Subject s;
    Probe a;
    s.AddObserver(&a);
    s.AddObserver(&a);
    s.RemoveObserver(nullptr);
    s.Ping(1);
    EXPECT_EQ(a.seen, std::vector<int>{1});
    s.RemoveObserver(&a);
    s.RemoveObserver(&a);
    s.Ping(2);
    EXPECT_EQ(a.seen, std::vector<int>{1});
}

// A nested notification of the same observable must not end the outer pass's protection.
TEST(Observable, NestedNotificationKeepsRemovalsDeferred) {
    Subject s;
    Probe outer, b;
    auto c = std::make_unique<Probe>();
    outer.action = [&](int value) {
        // Without this guard the nested Ping would enter the action again and recurse without end.
        if (value != 1) return;
        s.Ping(2); // nested pass ends here
        s.RemoveObserver(&b);
        s.RemoveObserver(c.get());
        c.reset();
    };
    s.AddObserver(&outer);
    s.AddObserver(&b);
    s.AddObserver(c.get());
    s.Ping(1);
    // The nested pass delivers 2 to b. Back in the outer pass b is removed before 1 reaches it, so
    // 2 is all it sees.
    EXPECT_EQ(b.seen, std::vector<int>{2}); // removed before its turn in the outer pass
    EXPECT_EQ(s.GetObserverCount(), 1u);
}

struct ErrorHandler : qrObserver<qrAssetErrorNotifier> {
    bool handle = false;
    int calls = 0;
    void OnAssetError(qrAssetError* error) override {
        ++calls;
        // Report looks at this flag after the observers have run, and logs the error only if it is
        // still false.
        error->handled = handle;
    }
};

TEST(Notifiers, AssetErrorReportLogsUnlessHandled) {
    test::ScopedWorkDir dir;
    qrDebug::Destroy();
    test::LogCapture log;
    ErrorHandler handler;
    qrAssetErrorNotifier::Instance()->AddObserver(&handler);
    qrAssetErrorNotifier::Instance()->Report(4, "file missing", "Texture named 'bg'");
    // The percent sign must come through unchanged, so the text may not be used as a format
    // string. An empty title also drops the ": " prefix.
    qrAssetErrorNotifier::Instance()->Report(4, "100% broken", "");
    handler.handle = true;
    qrAssetErrorNotifier::Instance()->Report(4, "quiet", "Title");
    EXPECT_EQ(handler.calls, 3);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], (std::pair<std::string, int>{"Texture named 'bg': file missing", 2}));
    EXPECT_EQ(log.messages[1], (std::pair<std::string, int>{"100% broken", 2}));
    qrAssetErrorNotifier::Destroy();
    qrDebug::Destroy();
}

} // namespace
