// Content paths: separators normalised, nothing that leaves the folder accepted.
#include <gtest/gtest.h>

#include "core/ContentPath.h"

namespace {

// Separators are normalised before the check, so "ok/..\x.png" is refused just like "ok/../x.png".
// Only a whole ".." component counts: "a..b" and "..a/b" pass, while "a/.." is refused although it
// never climbs above the folder.
TEST(ContentPath, NormalisesSeparatorsAndRefusesPathsThatLeaveTheFolder) {
    struct Case {
        const char* path;
        const char* resolved; // null: refused
    };
    const Case cases[] = {
        {"a.png", "a.png"},        {"art\\bg\\sky.png", "art/bg/sky.png"},
        {"..a/b", "..a/b"},        {"a..b", "a..b"},
        {"./a.png", "./a.png"},    {"", nullptr},
        {"..", nullptr},           {"../evil.png", nullptr},
        {"a/..", nullptr},         {"a/../../evil.png", nullptr},
        {"ok/..\\x.png", nullptr}, {"/abs.png", nullptr},
        {"\\abs.png", nullptr},    {"\\\\server\\share\\x.png", nullptr},
        {"C:\\win.png", nullptr},  {"c:rel.png", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        const bool ok = ResolveContentPath(c.path, out);
        EXPECT_EQ(ok, c.resolved != nullptr) << c.path;
        EXPECT_EQ(out, c.resolved ? c.resolved : "untouched") << c.path;
    }
    std::string out;
    // The explicit length keeps the zero byte and the "b" in the string; built from the literal
    // alone it would be just "a", which is acceptable.
    EXPECT_FALSE(ResolveContentPath(std::string("a\0b", 3), out));
}

TEST(ContentPath, ResolvesInsideTheContentFolder) {
    std::string out;
    SetContentFolder("/stories/tale");
    EXPECT_TRUE(ResolveContentPath("art\\sky.png", out));
    EXPECT_EQ(out, "/stories/tale/art/sky.png");
    EXPECT_FALSE(ResolveContentPath("../other/sky.png", out));
    // A folder that already ends in a slash gets no second one when the name is joined.
    SetContentFolder("stories/");
    EXPECT_TRUE(ResolveContentPath("sky.png", out));
    EXPECT_EQ(out, "stories/sky.png");
    // With an empty folder the name comes back without a prefix, and later tests start from that
    // same state.
    SetContentFolder("");
    EXPECT_TRUE(ResolveContentPath("sky.png", out));
    EXPECT_EQ(out, "sky.png");
}

} // namespace
