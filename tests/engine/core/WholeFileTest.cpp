// Whole-file writes: a new file, a replaced one, and a failure at every step leaving the
// previous file as it was with nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TestSupport.h"
#include "core/WholeFile.h"

namespace {

namespace fs = std::filesystem;

// The names in the folder, sorted.
std::string Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    std::string text;
    for (const std::string& name : names)
        text += name + ";";
    return text;
}

class WholeFileTest : public ::testing::Test {
protected:
    void TearDown() override { ClearWholeFileFailure(); }
    test::ScopedWorkDir dir;
};

TEST_F(WholeFileTest, WritesANewFileAndReplacesAnOldOne) {
    fs::create_directory("out");
    std::string why;
    ASSERT_TRUE(WriteWholeFile("out/a.bin", "first", 5, why)) << why;
    EXPECT_EQ(test::ReadFile("out/a.bin"), "first");
    const std::string big(3 << 20, 'x');
    ASSERT_TRUE(WriteWholeFile("out/a.bin", big.data(), big.size(), why)) << why;
    EXPECT_EQ(test::ReadFile("out/a.bin"), big);
    ASSERT_TRUE(WriteWholeFile("out/a.bin", "", 0, why)) << why;
    EXPECT_EQ(test::ReadFile("out/a.bin"), "");
    EXPECT_EQ(Listing("out"), "a.bin;");
    // A file in the working folder itself.
    ASSERT_TRUE(WriteWholeFile("here.bin", "x", 1, why)) << why;
    EXPECT_EQ(test::ReadFile("here.bin"), "x");
}

TEST_F(WholeFileTest, AFailureAtAnyStepLeavesThePreviousFileAndNothingBeside) {
    fs::create_directory("out");
    std::string why;
    ASSERT_TRUE(WriteWholeFile("out/a.bin", "previous", 8, why));
    const struct {
        WholeFileStep step;
        const char* reason;
    } cases[] = {{WholeFileStep::kCreate, "Cannot create"},
                 {WholeFileStep::kWrite, "Cannot write"},
                 {WholeFileStep::kSync, "Cannot sync"},
                 {WholeFileStep::kClose, "Cannot close"},
                 {WholeFileStep::kRename, "Cannot rename"}};
    for (const auto& c : cases) {
        InjectWholeFileFailure(c.step);
        why.clear();
        EXPECT_FALSE(WriteWholeFile("out/a.bin", "replacement", 11, why));
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
        EXPECT_EQ(test::ReadFile("out/a.bin"), "previous") << c.reason;
        EXPECT_EQ(Listing("out"), "a.bin;") << c.reason;
    }
    // The injection is used up: the next write goes through.
    EXPECT_TRUE(WriteWholeFile("out/a.bin", "replacement", 11, why));
    EXPECT_EQ(test::ReadFile("out/a.bin"), "replacement");
}

// A write that was cut off (the program killed between creating its temporary and renaming it)
// leaves the temporary; the next write of the same target removes it, and nothing else.
TEST_F(WholeFileTest, TheNextWriteRemovesWhatAnInterruptedWriteOfTheSameTargetLeft) {
    fs::create_directory("out");
    for (const char* name : {"a.bin.part-4242-0", "a.bin.part-1-17", "b.bin.part-4242-0", "a.bin.partial",
                             "a.bin.part-x-1", "a.bin.part-1-"})
        test::WriteFile(std::string("out/") + name, "cut");
    fs::create_directory("out/a.bin.part-2-0");
    std::string why;
    ASSERT_TRUE(WriteWholeFile("out/a.bin", "whole", 5, why)) << why;
    EXPECT_EQ(Listing("out"),
              "a.bin;a.bin.part-1-;a.bin.part-2-0;a.bin.part-x-1;a.bin.partial;b.bin.part-4242-0;");
    EXPECT_EQ(test::ReadFile("out/a.bin"), "whole");
}

TEST_F(WholeFileTest, AFolderThatDoesNotExistFailsWithTheReason) {
    std::string why;
    EXPECT_FALSE(WriteWholeFile("missing/a.bin", "x", 1, why));
    EXPECT_NE(why.find("missing/a.bin"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists("missing"));
}

} // namespace
