// Zip archives built in memory: entries in order with their bytes, stored or deflated, read
// back through the archive reader; names libzip refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/vylZipReader.h"
#include "archive/vylZipWriter.h"

namespace {

std::string Entry(const vylZipReader& zip, const std::string& name) {
    std::uint64_t size = 0;
    std::string why;
    if (!zip.GetEntrySize(name, size, why)) return "<" + why + ">";
    std::string data(size, '\0');
    if (!zip.ReadEntry(name, data.data(), size, why)) return "<" + why + ">";
    return data;
}

TEST(ZipWriter, EntriesComeBackInOrderWithTheirBytes) {
    const std::string text(20000, 'a');
    std::string binary;
    for (int i = 0; i < 5000; ++i)
        binary.push_back(static_cast<char>(i * 7));
    const std::vector<vylZipWriter::Entry> entries = {
        {"index.xml", text, true}, {"thumb_texture.png", binary, false}, {"thumb.png", "", false}};
    std::string zip, why;
    ASSERT_TRUE(vylZipWriter::Build(entries, 1700000000, zip, why)) << why;
    // Deflated text is smaller than itself; stored bytes appear as they are.
    EXPECT_LT(zip.size(), text.size());
    EXPECT_NE(zip.find(binary), std::string::npos);
    // Local headers in the order given.
    const std::size_t a = zip.find("index.xml"), b = zip.find("thumb_texture.png"), c = zip.find("thumb.png");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);

    auto reader = vylZipReader::OpenMemory(zip.data(), zip.size(), vylZipReader::NameRule::kExact, why);
    ASSERT_NE(reader, nullptr) << why;
    EXPECT_EQ(reader->GetEntryCount(), 3u);
    EXPECT_EQ(Entry(*reader, "index.xml"), text);
    EXPECT_EQ(Entry(*reader, "thumb_texture.png"), binary);
    EXPECT_EQ(Entry(*reader, "thumb.png"), "");
}

TEST(ZipWriter, ADuplicateNameFailsWithTheReason) {
    std::string zip, why;
    EXPECT_FALSE(vylZipWriter::Build({{"a", "1", true}, {"a", "2", true}}, 0, zip, why));
    EXPECT_FALSE(why.empty());
}

} // namespace
