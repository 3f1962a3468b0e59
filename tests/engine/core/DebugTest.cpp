/*
 * Checks the shared debug log, which writes each message to a file in the working folder and
 * passes it on to observers. The fixture destroys the log around each test, so the next call to
 * Instance starts with a fresh object in a scratch folder. The tests compare the file's text with
 * what observers heard, then cover truncation, a file that cannot be opened, and an observer that
 * leaves while being notified.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/qrDebug.h"

namespace {

// The folder is a member, so it exists before SetUp and goes only after TearDown, when the log has
// been destroyed and no longer uses a file in it.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override { qrDebug::Destroy(); }
    void TearDown() override { qrDebug::Destroy(); }
    test::ScopedWorkDir dir;
};

TEST_F(DebugTest, WritesPrefixedLinesAndNotifiesWithoutPrefix) {
    test::LogCapture capture;
    qrDebug* log = qrDebug::Instance();
    log->Log("plain %d", 1);
    log->Warning("abc");
    log->Error("abc");
    log->Verbose("abc");
    log->Print("quiet", qrDebug::kError, false);
    // A null message still notifies, as an empty text at error level, but writes no line. The null
    // format passed to Log below does neither.
    log->Print(nullptr, qrDebug::kError, true);
    log->Log(nullptr);
    // Each line is on disk before the log is closed.
    EXPECT_EQ(test::ReadFile("log.txt"), "plain 1\n[Warning] abc\n[Error] abc\nabc\n[Error] quiet\n");
    const std::vector<std::pair<std::string, int>> expected = {
        {"plain 1", 0}, {"abc", 1}, {"abc", 2}, {"abc", 4}, {"", 2}};
    EXPECT_EQ(capture.messages, expected);
    EXPECT_EQ(log->GetLastMessage(), "");
}

TEST_F(DebugTest, EveryRunStartsAFreshFile) {
    qrDebug::Instance()->Log("first run");
    qrDebug::Destroy();
    qrDebug::Instance()->Log("second run");
    EXPECT_EQ(test::ReadFile("log.txt"), "second run\n");
}

TEST_F(DebugTest, OverlongMessagesAreCut) {
    const std::string big(5000, 'x');
    qrDebug::Instance()->Log("%s", big.c_str());
    // kMaxMessage counts the terminating zero, so one character fewer remains for the text.
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage().size(), static_cast<size_t>(qrDebug::kMaxMessage - 1));
}

TEST_F(DebugTest, ALogWithoutItsFileStillNotifies) {
    qrDebug::SetFileName("no/such/folder/log.txt");
    test::LogCapture capture;
    EXPECT_FALSE(qrDebug::Instance()->IsFileOpen());
    qrDebug::Instance()->Error("still %s", "heard");
    // The name is static and would carry over to other tests. It is restored before the ASSERT,
    // which returns from the test when it fails.
    qrDebug::SetFileName("log.txt");
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].first, "still heard");
}

// Detaches itself when it hears a message.
class OneShot : public qrObserver<qrDebug> {
public:
    int calls = 0;
    void OnDebugMessage(const std::string&, int) override {
        ++calls;
        qrDebug::Instance()->RemoveObserver(this);
    }
};

// The first message makes once detach, so its count stays at 1 through the second. The other
// observer must get both messages, which shows that the removal does not upset the pass.
TEST_F(DebugTest, AnObserverMayDetachInsideItsSlot) {
    OneShot once;
    test::LogCapture after;
    qrDebug::Instance()->AddObserver(&once);
    qrDebug::Instance()->AddObserver(&after);
    qrDebug::Instance()->Log("one");
    qrDebug::Instance()->Log("two");
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(after.messages.size(), 2u);
}

} // namespace
