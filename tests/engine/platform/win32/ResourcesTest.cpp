// Program resources: those compiled into this test executable from its build (see
// tests/CMakeLists.txt) and those a test registers, found, sized and locked.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Resources.h"

namespace {

std::string Bytes(HRSRC resource) {
    const void* data = LockResource(LoadResource(nullptr, resource));
    return data ? std::string(static_cast<const char*>(data), SizeofResource(nullptr, resource)) : "<none>";
}

TEST(ProgramResources, FilesNamedAtBuildTimeAreCompiledInWithTheirSizes) {
    const HRSRC archive = FindResource(nullptr, "ARCHIVE", RT_RCDATA);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, archive), 4u);
    EXPECT_EQ(Bytes(archive), "Tale");
    const HRSRC icon = FindResource(nullptr, "RAWICON", RT_RCDATA);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, icon), 0u);
    // Left empty at build time: absent.
    EXPECT_EQ(FindResource(nullptr, "LOCALIZATION_DATA", RT_RCDATA), nullptr);
}

TEST(ProgramResources, RegisteredBytesAreFoundByNameAndTypeOnly) {
    static const char data[] = "PK bytes";
    ASSERT_TRUE(win32::RegisterResource("TESTDATA", data, 8));
    const HRSRC found = FindResource(nullptr, "TESTDATA", RT_RCDATA);
    EXPECT_EQ(Bytes(found), "PK bytes");
    EXPECT_EQ(FindResource(nullptr, "testdata", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResource(nullptr, "TESTDATA", "ICON"), nullptr);
    EXPECT_EQ(FindResource(nullptr, nullptr, RT_RCDATA), nullptr);

    // A second registration replaces the bytes behind the same handle; null data withdraws.
    ASSERT_TRUE(win32::RegisterResource("TESTDATA", data + 3, 5));
    EXPECT_EQ(Bytes(found), "bytes");
    ASSERT_TRUE(win32::RegisterResource("TESTDATA", nullptr, 5));
    EXPECT_EQ(FindResource(nullptr, "TESTDATA", RT_RCDATA), nullptr);
    EXPECT_EQ(Bytes(found), "<none>");
    EXPECT_EQ(SizeofResource(nullptr, found), 0u);

    EXPECT_FALSE(win32::RegisterResource("", data, 1));
    EXPECT_EQ(Bytes(nullptr), "<none>");
}

} // namespace
