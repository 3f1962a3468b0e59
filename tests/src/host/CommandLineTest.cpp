// The default archive name: the "ARCHIVE" resource's text up to its first NUL (never past its
// size), else the program's own name, with ".vyp"; and the command line kept byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "host/CommandLine.h"
#include "platform/win32/Resources.h"

namespace {

TEST(ArchiveName, ComesFromTheResourceElseTheProgramsName) {
    struct Case {
        const char* name;
        std::string resource; // empty: none registered
        std::string program;
        std::string expected;
    } cases[] = {
        {"no resource", "", "/opt/games/Tale.exe", "Tale.vyp"},
        {"no resource, no folder or extension", "", "vyloria", "vyloria.vyp"},
        {"resource up to its NUL", std::string("Story\0junk", 10), "/x/vyloria", "Story.vyp"},
        {"resource without a NUL", "Saga", "/x/vyloria", "Saga.vyp"},
        {"resource that starts with a NUL", std::string("\0Saga", 5), "/x/Tale.exe", "Tale.vyp"},
        {"no program path", "", "", ".vyp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::RegisterResource("ARCHIVE", c.resource.empty() ? nullptr : c.resource.data(),
                                c.resource.size());
        EXPECT_EQ(host::DefaultArchiveName(c.program), c.expected);
    }
    win32::RegisterResource("ARCHIVE", nullptr, 0);
}

TEST(CommandLine, KeepsEachArgumentsBytes) {
    const char* argv[] = {"vyloria", "Caf\xC3\xA9 stories/l\xC3\xA9gende.vyp", "/debug", nullptr};
    host::CommandLine::Set(3, argv);
    ASSERT_EQ(host::CommandLine::Get().size(), 3u);
    EXPECT_EQ(host::CommandLine::Get()[1], "Caf\xC3\xA9 stories/l\xC3\xA9gende.vyp");
    host::CommandLine::Set(0, nullptr);
    EXPECT_TRUE(host::CommandLine::Get().empty());
}

} // namespace
