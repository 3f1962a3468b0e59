// Save files: the index's exact text, values that XML cannot carry as they are, the entries in
// order, an interrupted write at every step, and damaged or foreign files refused with a
// reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/vylZipReader.h"
#include "core/WholeFile.h"
#include "core/qrXML.h"
#include "saves/vylSaveFile.h"

namespace {

// Each AddChild moves into the new element and LeaveChild moves back to its parent, so the
// attributes written first belong to the root and "Layer" lands inside "Scene". The two LeaveChild
// calls at the end return to the root, which lets a caller add further children beside "Scene".
qrXML SmallIndex(const std::string& title) {
    qrXML index("VyloriaState");
    index.WriteInt("slot", 3);
    index.WriteInt("uid", 42);
    index.WriteInt("page-uid", 7);
    index.WriteString("timestamp", "7/4/2009 09:05:00");
    index.AddChild("Title");
    // The flag asks for a CDATA section, as the exact text expected in the first test shows.
    index.AddText(title, true);
    index.LeaveChild();
    index.AddChild("Scene");
    index.AddChild("Layer");
    index.WriteString("name", "Main");
    index.LeaveChild();
    index.LeaveChild();
    return index;
}

// The index of a save file, empty with the reason in `why` when it cannot be read.
bool ReadBack(const std::string& path, qrXML& index, std::string& why) {
    auto zip = vylSaveFile::Open(path, why);
    // When Open gives nothing, ReadIndex is not run, so `why` keeps the reason Open gave.
    return zip && vylSaveFile::ReadIndex(*zip, index, why);
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory("Save"); }
    // A fatal assertion leaves the test body early but TearDown still runs, so an injected failure
    // cannot reach the next test.
    void TearDown() override { ClearWholeFileFailure(); }
    test::ScopedWorkDir dir;
};

TEST_F(SaveFileTest, TheIndexIsTabIndentedWithCrLfAndNoDeclaration) {
    // The title stays on one line because indentation inside the element would become part of its
    // text.
    EXPECT_EQ(vylSaveFile::IndexText(SmallIndex("Quick save")),
              "<VyloriaState slot=\"3\" uid=\"42\" page-uid=\"7\" timestamp=\"7/4/2009 09:05:00\">\r\n"
              "\t<Title><![CDATA[Quick save]]></Title>\r\n"
              "\t<Scene>\r\n"
              "\t\t<Layer name=\"Main\"/>\r\n"
              "\t</Scene>\r\n"
              "</VyloriaState>\r\n");
}

TEST_F(SaveFileTest, TextsAndValuesComeBackWhateverTheyHold) {
    // "]]>" would close a CDATA section early, and a text ending in "]]" runs into the closing
    // mark. XML parsers turn a carriage return into a line feed, and XML 1.0 has no way to write
    // characters such as \x01.
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "]]>",
                                            "a]]>b]]>c",
                                            "]]]]>>",
                                            "<![CDATA[inside]]>",
                                            "carriage\rreturn",
                                            "windows\r\nline",
                                            "\r",
                                            "unix\nline",
                                            "  blanks\t",
                                            "&#13; &amp; < > \" '",
                                            "control \x01\x02\x1f",
                                            "UTF-8 \xC3\xA5 and a broken \xC3 byte",
                                            "ends with ]]"};
    for (const std::string& text : texts) {
        qrXML index = SmallIndex(text);
        index.AddChild("Value");
        // The same text also goes into an attribute, where other rules hold: quotes need escaping,
        // and parsers turn plain tabs and line breaks into blanks.
        index.WriteString("text", text);
        index.LeaveChild();
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write("Save/Save3.sav", index, "", "", why)) << why;
        qrXML read;
        ASSERT_TRUE(ReadBack("Save/Save3.sav", read, why)) << why;
        ASSERT_TRUE(read.EnterChild("Title"));
        EXPECT_EQ(read.GetText(), text);
        read.LeaveChild();
        ASSERT_TRUE(read.EnterChild("Value"));
        // None of the texts is "?", so a lost attribute fails here even when the text is empty.
        EXPECT_EQ(read.ReadString("text", "?"), text);
    }
}

TEST_F(SaveFileTest, EntriesAreWrittenInOrderAndPicturesOnlyWhenMade) {
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Save1.sav", SmallIndex("t"), "PICTURE-256", "PICTURE-80", why))
        << why;
    const std::string bytes = test::ReadFile("Save/Save1.sav");
    // A zip stores each name uncompressed ahead of its data and again in the directory at the end,
    // so the first match gives the entry's own position.
    const std::size_t index = bytes.find("index.xml");
    const std::size_t texture = bytes.find("thumb_texture.png");
    const std::size_t list = bytes.find("thumb.png");
    // Checking the last position is enough: a name not found gives npos, the largest value, which
    // would fail one of the comparisons below.
    ASSERT_NE(list, std::string::npos);
    EXPECT_LT(index, texture);
    EXPECT_LT(texture, list);
    auto zip = vylSaveFile::Open("Save/Save1.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    EXPECT_EQ(zip->GetEntryCount(), 3u);
    std::string data;
    ASSERT_TRUE(vylSaveFile::ReadEntry(*zip, "thumb.png", data, why));
    EXPECT_EQ(data, "PICTURE-80");

    ASSERT_TRUE(vylSaveFile::Write("Save/Save2.sav", SmallIndex("t"), "", "PICTURE-80", why)) << why;
    zip = vylSaveFile::Open("Save/Save2.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    // The index and "thumb.png" remain; an empty picture gets no entry at all.
    EXPECT_EQ(zip->GetEntryCount(), 2u);
    EXPECT_FALSE(zip->HasEntry("thumb_texture.png"));
}

TEST_F(SaveFileTest, AWriteInterruptedAtAnyStepLeavesThePreviousSaveLoadable) {
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Save4.sav", SmallIndex("before"), "P", "Q", why)) << why;
    for (WholeFileStep step : {WholeFileStep::kCreate, WholeFileStep::kWrite, WholeFileStep::kSync,
                               WholeFileStep::kClose, WholeFileStep::kRename}) {
        InjectWholeFileFailure(step);
        // The new title differs from the old one, so the title read back tells which of the two
        // saves is on disk.
        EXPECT_FALSE(vylSaveFile::Write("Save/Save4.sav", SmallIndex("after"), "P", "Q", why));
        qrXML read;
        ASSERT_TRUE(ReadBack("Save/Save4.sav", read, why)) << why;
        ASSERT_TRUE(read.EnterChild("Title"));
        EXPECT_EQ(read.GetText(), "before") << static_cast<int>(step);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("Save"))
            ++files;
        // A count of 2 would mean the failed write had left a partial file beside the save.
        EXPECT_EQ(files, 1u);
    }
}

TEST_F(SaveFileTest, DamagedAndForeignFilesAreRefusedWithAReason) {
    // The undamaged archive serves twice: its first half lacks the end record a zip reader needs,
    // and the whole of it must load after the loop.
    const std::string good = test::ZipBuilder().Add("index.xml", "<VyloriaState slot=\"1\"/>").Bytes();
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not a zip", "index.xml is not here"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"no index", test::ZipBuilder().Add("other.xml", "<VyloriaState/>").Bytes()},
        {"not XML", test::ZipBuilder().Add("index.xml", "<VyloriaState slot=").Bytes()},
        {"another root", test::ZipBuilder().Add("index.xml", "<Project/>").Bytes()},
        {"NUL inside", test::ZipBuilder().Add("index.xml", std::string("<VyloriaState/>\0x", 17)).Bytes()},
        {"escaping name", test::ZipBuilder().Add("../index.xml", "<VyloriaState/>").Bytes()},
        {"stated size too large",
         test::WithStatedSize(test::ZipBuilder().Add("index.xml", "<VyloriaState/>", true).Bytes(),
                              "index.xml", 0xFFFFFFF0u)},
    };
    // The "NUL inside" case gives its length because a string made from a bare literal stops at
    // the NUL: 15 characters of markup, the NUL and "x" make 17.
    for (const Case& c : cases) {
        test::WriteFile("Save/Bad.sav", c.bytes);
        qrXML read;
        // Declared anew for each case, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string why;
        // Either opening the archive or reading its index may refuse the file; the test does not
        // tell which.
        EXPECT_FALSE(ReadBack("Save/Bad.sav", read, why)) << c.label;
        EXPECT_FALSE(why.empty()) << c.label;
    }
    // Loading this one shows that the refusals above come from the damage and not from the way the
    // test builds its archives.
    test::WriteFile("Save/Good.sav", good);
    qrXML read;
    std::string why;
    EXPECT_TRUE(ReadBack("Save/Good.sav", read, why)) << why;
    EXPECT_FALSE(ReadBack("Save/Missing.sav", read, why));
}

} // namespace
