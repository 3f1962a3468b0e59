// Asset files: only regular files are read, never blocking on a pipe nor running on through a
// device; and a file named inside the content folder must lie there once links are followed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/ContentFile.h"
#include "core/ContentPath.h"

namespace {

namespace fs = std::filesystem;

// Each row carries the text it should read, or null for a refusal. The pipe and the device are the
// risky rows: a reader that opened them like ordinary files would hang or read on without end, so
// a mistake there may show as a test that never finishes.
TEST(ContentFile, ReadsRegularFilesOnlyAndNeverWaits) {
    test::ScopedWorkDir dir;
    test::WriteFile("picture.png", "twelve bytes");
    fs::create_directory("folder");
    fs::create_symlink("/dev/zero", "zero.png");
    fs::create_symlink("picture.png", "link.png");
    // Nobody opens the other end of this pipe, so a plain blocking open for reading would wait
    // forever.
    ASSERT_EQ(mkfifo("pipe.png", 0600), 0);
    struct Case {
        const char* path;
        const char* read; // null: refused
        const char* why;
    };
    const Case cases[] = {
        {"picture.png", "twelve bytes", ""},         {"link.png", "twelve bytes", ""},
        {"folder", nullptr, "not a regular file"},   {"zero.png", nullptr, "not a regular file"},
        {"pipe.png", nullptr, "not a regular file"}, {"missing.png", nullptr, "No such file"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        std::string why;
        const bool ok = ReadContentFile(c.path, bytes, why);
        EXPECT_EQ(ok, c.read != nullptr) << c.path;
        if (c.read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read) << c.path;
        }
        // Searching for an empty string succeeds at position 0, so the rows that are read put no
        // demand on the reason.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
}

TEST(ContentFile, FilesAreFoundInsideTheFolderOnceLinksAreFollowed) {
    test::ScopedWorkDir dir;
    fs::create_directories("story/art");
    test::WriteFile("story/art/sky.png", "sky");
    test::WriteFile("secret.png", "secret");
    fs::create_symlink("art/sky.png", "story/inside.png");
    // A relative link target counts from the folder that holds the link, so this one leads from
    // story to secret.png in the working folder.
    fs::create_symlink("../secret.png", "story/out.png");
    // This link leads back to the working folder, so "up/secret.png" leaves story although its
    // text has no ".." in it.
    fs::create_directory_symlink("..", "story/up");
    fs::create_symlink("/etc/passwd", "story/passwd");
    SetContentFolder("story");
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"art/sky.png", true}, {"inside.png", true},     {"missing.png", true}, // opening it fails
        {"out.png", false},    {"up/secret.png", false}, {"passwd", false},
        {"up", false},         {"../secret.png", false},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(ResolveContentFile(c.path, out), c.accepted) << c.path;
        // An accepted path is the folder joined to the name as given, not the link's target:
        // "inside.png" becomes "story/inside.png". A refused one leaves the output alone.
        EXPECT_EQ(out, c.accepted ? std::string("story/") + c.path : "untouched") << c.path;
    }
    // The content folder outlives the test, so it is put back to empty for the tests that follow.
    SetContentFolder("");
}

} // namespace
