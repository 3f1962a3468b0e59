// The archive packer end to end: a story's index and the files it lists, gathered from several
// folders into an archive the player reads; unsafe or missing sources stop it with no archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "archive/vylZipReader.h"

namespace fs = std::filesystem;

namespace {

// The shell sends standard error to pack.err in the current folder, so each run overwrites the
// last one's messages. std::system returns a wait status, from which WEXITSTATUS takes the
// packer's own exit code.
int RunPack(const std::string& arguments) {
    const std::string command = std::string(VYL_PACK) + " " + arguments + " 2> pack.err";
    return WEXITSTATUS(std::system(command.c_str()));
}

// A bare name such as "out.vyp" has no parent path, so no folder is made for it.
void Write(const std::string& path, const std::string& bytes) {
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
    test::WriteFile(path, bytes);
}

// Gives the entry's bytes, or the reader's reason in angle brackets, so a failed read shows its
// cause in the EXPECT_EQ that compares the result.
std::string Entry(const vylZipReader& zip, const std::string& name) {
    std::string why;
    std::uint64_t size = 0;
    if (!zip.GetEntrySize(name, size, why)) return "<" + why + ">";
    std::string bytes(size, '\0');
    return zip.ReadEntry(name, bytes.data(), size, why) ? bytes : "<" + why + ">";
}

TEST(Pack, GathersTheIndexAndEveryListedSourceFromTheFolders) {
    test::ScopedWorkDir dir;
    // The first texture has both attributes, and "src" wins over "source"; its backslash must come
    // out as "/". img/b.png is listed twice but packed once.
    const std::string index = R"(<Project><Resources>
        <Texture name="a" source="ignored.png" src="img\a.png"/>
        <Texture name="b" source="img/b.png"><Meta thumbnail="thumbs/b.png"/></Texture>
        <Audio name="c" source="snd/c.ogg"/>
        <Texture name="again" source="img/b.png"/>
      </Resources></Project>)";
    Write("story/index.xml", index);
    Write("story/img/a.png", "story's a");
    // Both folders hold img/a.png; story comes first on the command line, so its copy is the one
    // packed.
    Write("art/img/a.png", "art's a");
    Write("art/img/b.png", "b");
    Write("art/thumbs/b.png", "thumb of b");
    Write("story/snd/c.ogg", "c");
    Write("story/ignored.png", "not listed");
    ASSERT_EQ(RunPack("out.vyp story art"), 0) << test::ReadFile("pack.err");

    std::string why;
    auto zip = vylZipReader::OpenFile("out.vyp", vylZipReader::NameRule::kExact, why);
    ASSERT_TRUE(zip) << why;
    // The index itself, two pictures, one thumbnail and one sound.
    EXPECT_EQ(zip->GetEntryCount(), 5u);
    EXPECT_EQ(Entry(*zip, "index.xml"), index);
    EXPECT_EQ(Entry(*zip, "img/a.png"), "story's a");
    EXPECT_EQ(Entry(*zip, "img/b.png"), "b");
    EXPECT_EQ(Entry(*zip, "thumbs/b.png"), "thumb of b");
    EXPECT_EQ(Entry(*zip, "snd/c.ogg"), "c");
    EXPECT_FALSE(zip->HasEntry("ignored.png"));

    // The same sources give the same bytes.
    ASSERT_EQ(RunPack("again.vyp story art"), 0);
    // This holds because entries follow the index's order and carry a fixed date instead of the
    // time of the run.
    EXPECT_EQ(test::ReadFile("again.vyp"), test::ReadFile("out.vyp"));
}

TEST(Pack, UnsafeOrMissingSourcesStopItAndLeaveTheOldArchive) {
    test::ScopedWorkDir dir;
    // Seen from the folder story, "../outside.png" does exist, so only the check on the name can
    // refuse it.
    Write("outside.png", "secret");
    Write("out.vyp", "the old archive");
    struct Case {
        const char* what;
        const char* index; // null: no index at all
    };
    const Case cases[] = {
        {"a source outside the folder",
         R"(<P><Resources><Texture name="x" source="../outside.png"/></Resources></P>)"},
        {"an absolute source", R"(<P><Resources><Texture name="x" source="/etc/hostname"/></Resources></P>)"},
        {"a source with #", R"(<P><Resources><Texture name="x" source="a#zip:b.png"/></Resources></P>)"},
        {"a missing source", R"(<P><Resources><Texture name="x" source="nowhere.png"/></Resources></P>)"},
        {"a malformed index", "<P><Resources></P>"},
        {"no index", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An index left from the case before would make "no index" find one.
        fs::remove_all("story");
        // The empty story/sub is searched first, so the index is found only by going on to the
        // second folder.
        fs::create_directories("story/sub");
        if (c.index) Write("story/index.xml", c.index);
        EXPECT_EQ(RunPack("out.vyp story/sub story"), 1);
        EXPECT_NE(test::ReadFile("pack.err").find("vyl_pack: "), std::string::npos);
        EXPECT_EQ(test::ReadFile("out.vyp"), "the old archive");
        // The packer fails before it closes the archive, and discarding an unclosed one writes no
        // file.
        EXPECT_FALSE(fs::exists("out.vyp.part"));
    }
    EXPECT_EQ(RunPack("out.vyp"), 1);
}

} // namespace
