/*
 * Checks date-time formatting, parsing and ordering, the saving and loading of story states
 * through a replaceable provider, and the copying of a state's details with its XML document. The
 * date-time and state-info tests pin the local clock where a result depends on the current time.
 * The manager test hands the manager an in-memory provider, which logs calls to a journal owned by
 * the test, while an observer records what the manager announces. Comparing the two logs shows
 * whether a refused operation stopped before the provider or failed inside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qrXML.h"
#include "platform/win32/LocalTime.h"
#include "story/gamestate/vylDateTime.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateManager.h"

namespace {

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

// Pins the local time for its own scope. The destructor restores the real clock even when a failed
// ASSERT leaves the test early. Give it a name: an unnamed temporary would end with its statement.
// Instances don't nest, since the inner one's end brings back the real clock, not the outer time.
struct FixedClock {
    explicit FixedClock(const SYSTEMTIME& t) { win32::UseFixedLocalTime(t); }
    ~FixedClock() { win32::UseRealLocalTime(); }
};

// Reads the fields directly and without padding, so a check on parsing doesn't depend on Format.
std::string Fields(const vylDateTime& t) {
    return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year) + " " +
           std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

TEST(DateTime, FormatsPadOnlyTheMinuteAndSavedFormsPadTheTime) {
    EXPECT_EQ(vylDateTime(2024, 3, 5, 9, 7, 3).Format(false), "3/5/2024 9:07");
    EXPECT_EQ(vylDateTime(2024, 3, 5, 10, 30, 0).Format(false), "3/5/2024 10:30");
    EXPECT_EQ(vylDateTime(2024, 3, 5, 9, 7, 3).Format(true), "3/5/2024 9:07:3");
    EXPECT_EQ(vylDateTime(2024, 12, 31, 23, 59, 59).Format(true), "12/31/2024 23:59:59");
    EXPECT_EQ(vylDateTime(0, 0, 0, 0, 0, 0).Format(false), "0/0/0 0:00");

    FixedClock clock(Time(2024, 3, 5, 9, 7, 3));
    // FormatNow pads hour, minute and second, whereas Format(true) above gives the same moment as
    // 9:07:3.
    EXPECT_EQ(vylDateTime::FormatNow(true), "3/5/2024 09:07:03");
    EXPECT_EQ(vylDateTime::FormatNow(false), "3/5/2024 09:07");
    EXPECT_EQ(Fields(vylDateTime()), "3/5/2024 9:7:3");
}

TEST(DateTime, ParseReadsWhatFormatNowWroteAndZeroesWhatIsMalformed) {
    // The date is taken whole or not at all: "3/5" leaves zeroes throughout. The time is more
    // lenient: an hour without a colon is dropped, "9:x7" keeps the 9, and trailing text such as
    // "pm" is ignored. In the last row 300 becomes 300 - 256 = 44 and 70000 becomes 70000 - 65536
    // = 4464.
    struct Case {
        std::string text;
        std::string fields;
    } cases[] = {
        {"3/5/2024 09:07:03", "3/5/2024 9:7:3"},
        {" \n\t12/31/1999 23:59", "12/31/1999 23:59:0"},
        {"3/5/2024", "3/5/2024 0:0:0"},
        {"3/5/2024   ", "3/5/2024 0:0:0"},
        {"3/5/2024 7", "3/5/2024 0:0:0"},
        {"3/5/2024 9:07:03pm", "3/5/2024 9:7:3"},
        {"3/5/2024 9:x7", "3/5/2024 9:0:0"},
        {"", "0/0/0 0:0:0"},
        {"   ", "0/0/0 0:0:0"},
        {"3/5", "0/0/0 0:0:0"},
        {"2024-03-05 09:07", "0/0/0 0:0:0"},
        {"300/5/70000 300:7:3", "44/5/4464 44:7:3"}, // stored truncated to the fields
    };
    for (const Case& c : cases) {
        // Starts from ones so that an expected zero proves Parse wrote it.
        vylDateTime t(1, 1, 1, 1, 1, 1);
        t.Parse(c.text);
        EXPECT_EQ(Fields(t), c.fields) << c.text;
    }
    // With the clock held, FormatNow and the default constructor see the same second. Hour 0 and
    // minute 5 also exercise the padded form.
    FixedClock clock(Time(2031, 11, 28, 0, 5, 59));
    vylDateTime parsed(1, 1, 1, 1, 1, 1);
    parsed.Parse(vylDateTime::FormatNow(true));
    EXPECT_TRUE(parsed.Equals(vylDateTime()));
}

TEST(DateTime, OrdersChronologically) {
    const vylDateTime endOfYear(2023, 12, 31, 23, 59, 59);
    const vylDateTime newYear(2024, 1, 1, 0, 0, 0);
    // Every field but the year is larger in endOfYear, so this holds only if the year is compared
    // first.
    EXPECT_TRUE(endOfYear.Less(newYear));
    EXPECT_FALSE(newYear.Less(endOfYear));
    EXPECT_FALSE(newYear.Less(newYear));
    EXPECT_TRUE(newYear.Equals(vylDateTime(2024, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(vylDateTime(2024, 1, 31, 23, 59, 59).Less(vylDateTime(2024, 2, 1, 0, 0, 0)));
    EXPECT_TRUE(vylDateTime(2024, 5, 5, 10, 0, 0).Less(vylDateTime(2024, 5, 5, 10, 0, 1)));
    EXPECT_FALSE(vylDateTime(2024, 5, 5, 10, 1, 0).Less(vylDateTime(2024, 5, 5, 10, 0, 59)));
    vylDateTime copy(1, 1, 1, 1, 1, 1);
    copy.Assign(endOfYear);
    EXPECT_TRUE(copy.Equals(endOfYear));
}

// A provider that keeps titles in memory and can be told to fail.
class MemoryProvider : public vylGameStateProvider {
public:
    // The journal is borrowed and must outlive the provider, whose destructor still writes to it.
    explicit MemoryProvider(std::vector<std::string>* journal) : journal_(journal) {}
    ~MemoryProvider() override { journal_->push_back("deleted"); }
    bool HasState(int slot) override { return slot == saved_; }
    // The pointer refers to a member, so it is valid only as long as the provider lives.
    vylGameStateInfo* GetStateInfo(int slot) override { return HasState(slot) ? &info_ : nullptr; }
    bool Save(int slot, const std::string& title) override {
        // Logged before the failure check, so an attempt that fails still shows in the journal. A
        // failed save leaves the earlier slot and title untouched.
        journal_->push_back("save " + std::to_string(slot) + " " + title);
        if (fail) return false;
        saved_ = slot;
        info_.title = title;
        return true;
    }
    bool Load(int slot) override {
        journal_->push_back("load " + std::to_string(slot));
        return !fail && HasState(slot);
    }
    bool fail = false;

private:
    std::vector<std::string>* journal_;
    int saved_ = -1;
    vylGameStateInfo info_;
};

struct Told : qrObserver<vylGameStateManager> {
    void OnStateSaved(int slot) override { seen.push_back("saved " + std::to_string(slot)); }
    void OnStateLoaded(int slot) override { seen.push_back("loaded " + std::to_string(slot)); }
    std::vector<std::string> seen;
};

TEST(GameStateManager, SavesAndLoadsThroughTheProviderUnlessThePageForbids) {
    // Declared before the manager and so destroyed after it, as a provider the manager still owned
    // would write here on deletion.
    std::vector<std::string> journal;
    vylGameStateManager manager;
    Told told;
    manager.AddObserver(&told);
    EXPECT_FALSE(manager.SaveState(1, "t"));
    EXPECT_FALSE(manager.LoadState(1));
    EXPECT_EQ(manager.GetProvider(), nullptr);

    auto owned = std::make_unique<MemoryProvider>(&journal);
    // Kept to switch failure on and off after ownership moves to the manager; it dangles once
    // SetProvider replaces this provider below.
    MemoryProvider* provider = owned.get();
    manager.SetProvider(std::move(owned));
    EXPECT_TRUE(manager.SaveState(2, "Chapter 1"));
    EXPECT_TRUE(manager.LoadState(2));
    EXPECT_FALSE(manager.LoadState(3));
    provider->fail = true;
    EXPECT_FALSE(manager.SaveState(4, "x"));
    provider->fail = false;
    EXPECT_EQ(manager.GetProvider()->GetStateInfo(2)->title, "Chapter 1");
    // The calls without a provider, the load of empty slot 3 and the failed save to slot 4 all
    // went unannounced.
    EXPECT_EQ(told.seen, (std::vector<std::string>{"saved 2", "loaded 2"}));

    // A page that forbids saving still lets loading through, and the provider is not asked.
    bool noSaving = true, noLoading = false;
    // True means forbidden. The flags are captured by reference, so changing one later alters the
    // answer without setting the guard again.
    manager.SetPageGuard([&](vylGameStateManager::Operation op) {
        return op == vylGameStateManager::Operation::kSave ? noSaving : noLoading;
    });
    journal.clear();
    told.seen.clear();
    EXPECT_FALSE(manager.SaveState(2, "t"));
    EXPECT_TRUE(manager.LoadState(2));
    noLoading = true;
    EXPECT_FALSE(manager.LoadState(2));
    EXPECT_EQ(journal, (std::vector<std::string>{"load 2"}));
    EXPECT_EQ(told.seen, (std::vector<std::string>{"loaded 2"}));

    journal.clear();
    manager.SetProvider(std::make_unique<MemoryProvider>(&journal));
    // Replacing the provider deletes the old one at once; the single entry shows the new one is
    // still alive.
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted"}));
    manager.SetProvider(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted", "deleted"}));
    // The observer is declared after the manager and so destroyed first; it is removed while both
    // still exist.
    manager.RemoveObserver(&told);
}

TEST(GameStateInfo, CopiesKeepOneDocumentEach) {
    FixedClock clock(Time(2024, 6, 1, 12, 0, 0));
    vylGameStateInfo empty;
    EXPECT_EQ(empty.storyUid, -1);
    EXPECT_EQ(empty.slot, 0);
    EXPECT_FALSE(empty.HasDocument());
    EXPECT_EQ(empty.GetDocument(), nullptr);
    EXPECT_EQ(empty.stamp.Format(false), "6/1/2024 12:00");

    qrXML index;
    ASSERT_TRUE(index.Parse("<Root><Page uid=\"3\"/></Root>"));
    vylGameStateInfo info;
    info.title = "Save";
    info.slot = 4;
    info.storyUid = 9;
    info.SetDocument(&index);
    ASSERT_NE(info.GetDocument(), nullptr);
    // Editing the source after SetDocument must not reach the stored document, which still reads
    // uid 3.
    index.EnterChild("Page");
    index.WriteInt("uid", 4);
    EXPECT_EQ(info.GetDocument()->ToString(), "<Root>\n\t<Page uid=\"3\"/>\n</Root>\n");

    vylGameStateInfo copy(info);
    ASSERT_NE(copy.GetDocument(), nullptr);
    EXPECT_EQ(copy.GetDocument()->ToString(), info.GetDocument()->ToString());
    EXPECT_EQ(copy.title, "Save");
    EXPECT_EQ(copy.slot, 4);
    EXPECT_EQ(copy.storyUid, 9);

    copy.Assign(empty);
    EXPECT_FALSE(copy.HasDocument());
    EXPECT_EQ(copy.title, "");
    copy = info;
    // Assigned to itself, through another name, it keeps its document.
    const vylGameStateInfo& same = copy;
    copy = same;
    ASSERT_TRUE(copy.HasDocument());
    // Clearing the original's document shows that the copy holds its own.
    info.SetDocument(nullptr);
    EXPECT_FALSE(info.HasDocument());
    EXPECT_TRUE(copy.HasDocument());
}

} // namespace
