// The archive entry map: which names it keeps, how it matches them, and how it reads entries
// whose headers lie.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/vylZipReader.h"

namespace {

using Rule = vylZipReader::NameRule;

std::unique_ptr<vylZipReader> Open(const std::string& bytes, Rule rule = Rule::kExact) {
    std::string why;
    auto reader = vylZipReader::OpenMemory(bytes.data(), bytes.size(), rule, why);
    // A refusal must come with a reason. Checked here, this holds for each archive the tests open
    // through this helper.
    EXPECT_FALSE(!reader && why.empty());
    return reader;
}
// The reader keeps pointing into the bytes: they must outlive it.
std::unique_ptr<vylZipReader> Open(std::string&&, Rule = Rule::kExact) = delete;

// The entry read whole; "<fail: reason>" when the read is refused.
std::string Read(const vylZipReader& zip, const std::string& name) {
    std::string why;
    std::uint64_t size = 0;
    // The size the archive states becomes the size of the buffer below, so a refusal has to end
    // the read here, before anything is allocated from it.
    if (!zip.GetEntrySize(name, size, why)) return "<fail: " + why + ">";
    std::string data(size, '\0');
    if (!zip.ReadEntry(name, data.data(), size, why)) return "<fail: " + why + ">";
    return data;
}

TEST(ZipReader, KeepsSafeNamesAndRefusesNamesThatCouldLeaveTheFolder) {
    struct Case {
        std::string stored; // as libzip writes it; "nulQ" then becomes "nul" and a NUL byte
        bool kept;
    };
    // ".." is refused as a whole part of a path, with either slash, and even where the path would
    // stay inside, as in "a/..". Inside a longer name it is harmless, so "..a/b" and "a..b" stay.
    // "#zip:" is refused because it separates archive and entry in an asset's location.
    const std::vector<Case> cases = {
        {"a.txt", true},           {"dir/a.png", true},      {"..a/b", true},      {"a..b", true},
        {"../evil.txt", false},    {"/abs.txt", false},      {"\\abs.txt", false}, {"C:\\win.txt", false},
        {"a/../../e2.txt", false}, {"ok/..\\x.txt", false},  {"..", false},        {"a/..", false},
        {"pic#zip:x.png", false},  {"nulQtrail.png", false},
    };
    test::ZipBuilder builder;
    for (const Case& c : cases)
        builder.Add(c.stored, "data of " + c.stored, true);
    // The replacement is as long as what it replaces, so the offsets in the archive still hold.
    // Its length is given because the literal would otherwise end at the NUL.
    const std::string bytes = test::Patched(builder.Bytes(), "nulQ", std::string("nul\0", 4));
    auto zip = Open(bytes);
    ASSERT_TRUE(zip);
    std::size_t kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(zip->HasEntry(c.stored), c.kept);
        if (c.kept) {
            EXPECT_EQ(Read(*zip, c.stored), "data of " + c.stored);
        }
        // Adds 1 for a name that is kept and 0 for one that is not: 4 of the 14 here.
        kept += c.kept;
    }
    EXPECT_EQ(zip->GetEntryCount(), kept);
    // Each refused name is reported, not silently dropped: 14 names less the 4 kept leave 10.
    EXPECT_EQ(zip->GetRefusedNames().size(), cases.size() - kept);
    // libzip shows the NUL as a space; the entry must not answer to that name either.
    EXPECT_FALSE(zip->HasEntry("nul trail.png"));
}

TEST(ZipReader, MatchesNamesByTheArchivesCaseRule) {
    const std::string bytes = test::ZipBuilder().Add("Images/Hero.png", "hero").Add("folder/", "").Bytes();
    struct Case {
        const char* asked;
        bool exact, ignoreCase;
    };
    // A backslash counts as a slash under both rules. Ignoring case also drops the blank and the
    // tab around the name, which the exact rule does not. "folder/" is stored but is a folder, so
    // neither rule has it as an entry.
    const Case cases[] = {
        {"Images/Hero.png", true, true},     {"Images\\Hero.png", true, true},
        {"images/hero.png", false, true},    {"images\\HERO.PNG", false, true},
        {" Images/Hero.png\t", false, true}, {"Images/Hero", false, false},
        {"folder/", false, false},
    };
    // Both readers point into the same bytes, so the rule is the one thing in which they differ.
    auto exact = Open(bytes, Rule::kExact);
    auto loose = Open(bytes, Rule::kIgnoreCase);
    ASSERT_TRUE(exact && loose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(exact->HasEntry(c.asked), c.exact);
        EXPECT_EQ(loose->HasEntry(c.asked), c.ignoreCase);
    }
    EXPECT_EQ(Read(*loose, "IMAGES\\hero.png"), "hero");
}

TEST(ZipReader, RefusesArchivesWhoseNamesCollide) {
    // libzip will not write a name twice, so the second is renamed in the bytes.
    const std::string twice =
        test::Patched(test::ZipBuilder().Add("index.xml", "<a/>").Add("indey.xml", "<b/>").Bytes(),
                      "indey.xml", "index.xml");
    std::string why;
    EXPECT_FALSE(vylZipReader::OpenMemory(twice.data(), twice.size(), Rule::kExact, why));
    EXPECT_FALSE(why.empty());

    // Two names that differ in case are two entries under the exact rule. When case is ignored a
    // lookup could mean either, so the whole archive is refused, and the reason names the entry.
    const std::string cased = test::ZipBuilder().Add("Hero.png", "1").Add("hero.png", "2").Bytes();
    EXPECT_TRUE(Open(cased, Rule::kExact));
    EXPECT_FALSE(vylZipReader::OpenMemory(cased.data(), cased.size(), Rule::kIgnoreCase, why));
    EXPECT_NE(why.find("hero.png"), std::string::npos) << why;

    // The two slashes count as the same, so these names collide even under the exact rule.
    const std::string slashes = test::ZipBuilder().Add("a/b.png", "1").Add("a\\b.png", "2").Bytes();
    EXPECT_FALSE(vylZipReader::OpenMemory(slashes.data(), slashes.size(), Rule::kExact, why));
}

TEST(ZipReader, ReadsEntriesOnlyWhenTheirStatedSizeAndCrcHold) {
    const std::string text(3000, 'x');
    test::ZipBuilder builder;
    // The same text is stored in both ways, because a wrong size shows itself differently in
    // packed data and in plain bytes.
    builder.Add("deflated.txt", text).Add("stored.txt", text, true).Add("empty.txt", "");
    const std::string good = builder.Bytes();
    struct Case {
        const char* what;
        std::string bytes;
        const char* entry;
        bool readable;
    };
    // The true size is 3000, so 4000 and 10 lie on either side of it. Neither may give a padded or
    // a shortened text: the read has to fail.
    const Case cases[] = {
        {"intact, deflated", good, "deflated.txt", true},
        {"intact, stored", good, "stored.txt", true},
        {"stated larger, deflated", test::WithStatedSize(good, "deflated.txt", 4000), "deflated.txt", false},
        {"stated smaller, deflated", test::WithStatedSize(good, "deflated.txt", 10), "deflated.txt", false},
        {"stated larger, stored", test::WithStatedSize(good, "stored.txt", 4000), "stored.txt", false},
        {"stated smaller, stored", test::WithStatedSize(good, "stored.txt", 10), "stored.txt", false},
        {"stated beyond the limit", test::WithStatedSize(good, "deflated.txt", 0xFFFFFFF0u), "deflated.txt",
         false},
        {"wrong CRC", test::WithStatedCrc(good, "deflated.txt", 0x12345678u), "deflated.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto zip = vylZipReader::OpenMemory(c.bytes.data(), c.bytes.size(), Rule::kExact, why);
        if (!zip) {
            EXPECT_FALSE(c.readable) << why; // refused at the door is as good as refused on reading
            continue;
        }
        // A refused read gives a "<fail: ...>" text, which differs from the content, so one
        // comparison covers both outcomes. The message is cut to 80 characters because the entry
        // is 3000 long.
        EXPECT_EQ(Read(*zip, c.entry) == text, c.readable) << Read(*zip, c.entry).substr(0, 80);
    }
    auto zip = Open(good);
    ASSERT_TRUE(zip);
    // An entry of no bytes is a successful read and must not be confused with a missing one, which
    // has a reason of its own.
    EXPECT_EQ(Read(*zip, "empty.txt"), "");
    EXPECT_EQ(Read(*zip, "missing.txt"), "<fail: no such entry>");
}

// The entry's local header is not what the directory says: the archive still opens, the other
// entries read, and the damaged one reads its own bytes (size and CRC are the directory's) or
// fails with its reason.
TEST(ZipReader, OneDamagedEntryLeavesTheOthersReadable) {
    const std::string hero(3000, 'h');
    const std::string good = test::ZipBuilder()
                                 .Add("index.xml", "<Project/>")
                                 .Add("hero.png", hero)
                                 .Add("sky.png", std::string(3000, 's'))
                                 .Bytes();
    // Changes one byte in the entry's local header and leaves the directory alone; the rows that
    // pass true change the directory.
    auto local = [&](std::size_t offset, char value) {
        return test::WithHeaderByte(good, "hero.png", false, offset, value);
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
    };
    // Method 77 in the local header alone does no harm, since the directory still states the real
    // one; with 77 in both places the entry cannot be unpacked. Offset 45 is the high byte of the
    // directory's pointer to the local header, so 0x7F there points far past the end of these few
    // bytes.
    const Case cases[] = {
        {"local signature", local(1, 'X'), true},
        {"local stated size", local(22, '\x7F'), true},
        {"local name", local(30, 'H'), true},
        {"local method", local(8, 77), true},
        {"unknown method", test::WithHeaderByte(local(8, 77), "hero.png", true, 10, 77), false},
        {"local header past the end", test::WithHeaderByte(good, "hero.png", true, 45, '\x7F'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = Open(c.bytes);
        ASSERT_TRUE(zip);
        EXPECT_EQ(Read(*zip, "index.xml"), "<Project/>");
        EXPECT_EQ(Read(*zip, "sky.png"), std::string(3000, 's'));
        const std::string read = Read(*zip, "hero.png");
        // rfind with position 0 asks whether the text starts with "<fail: ". The wording of the
        // reason is left open.
        if (c.readable)
            EXPECT_EQ(read, hero);
        else
            EXPECT_EQ(read.rfind("<fail: ", 0), 0u) << read.substr(0, 80);
    }
}

TEST(ZipReader, ATruncatedOrGarbledArchiveFailsCleanly) {
    const std::string good =
        test::ZipBuilder().Add("index.xml", "<Project/>").Add("big.bin", std::string(5000, 'q')).Bytes();
    ASSERT_TRUE(Open(good));
    std::vector<std::string> damaged;
    // The cuts leave nothing, a bare signature, a header without its name, and half the archive.
    // The last two reach the end record, which is 22 bytes long here: 23 bytes less removes it and
    // one byte of the directory, and one byte less leaves it incomplete.
    for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{30}, good.size() / 2,
                            good.size() - 23, good.size() - 1})
        damaged.push_back(good.substr(0, cut));
    // Has the length of the good archive but no structure, so it cannot be refused for its size.
    damaged.push_back(std::string(good.size(), 'P'));
    damaged.push_back(good.substr(good.size() / 2)); // the directory without the entries
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        std::string why;
        auto zip = vylZipReader::OpenMemory(bytes.data(), bytes.size(), Rule::kExact, why);
        // Either outcome is allowed: the archive is refused with a reason, or it opens and the
        // check below makes sure that the big entry does not read as if it were whole.
        if (!zip) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_NE(Read(*zip, "big.bin"), std::string(5000, 'q'));
    }
}

TEST(ZipReader, OpensArchiveFilesAndRefusesWhatIsNotOne) {
    test::ScopedWorkDir dir;
    test::WriteFile("story.vyp", test::ZipBuilder().Add("index.xml", "<Project/>").Bytes());
    test::WriteFile("not-a-zip.vyp", "hello");
    std::string why;
    auto zip = vylZipReader::OpenFile("story.vyp", Rule::kExact, why);
    ASSERT_TRUE(zip) << why;
    EXPECT_EQ(Read(*zip, "index.xml"), "<Project/>");
    EXPECT_FALSE(vylZipReader::OpenFile("not-a-zip.vyp", Rule::kExact, why));
    EXPECT_FALSE(vylZipReader::OpenFile("missing.vyp", Rule::kExact, why));
    // A folder can be named like a file, so it is tried as well as the missing one.
    EXPECT_FALSE(vylZipReader::OpenFile(".", Rule::kExact, why));
}

} // namespace
