// Content written to hurt: numbers beyond the int range in every place where one becomes an
// int, asset files that are not regular files or lie outside the content folder, and pictures
// whose header promises more pixels than any page needs. Each small scene is loaded, updated
// and drawn by the whole engine (under the sanitizers in the test build, where an overflow
// aborts the run); the ones that must be refused say so in the log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "SceneHarness.h"
#include "TestSupport.h"
#include "core/ContentPath.h"

namespace {

namespace fs = std::filesystem;

// A bitmap font on page "p" whose one glyph, "A", has the attributes `glyph`; `common` are
// the attributes of its common line and `kerning` its kerning list.
const std::string kGlyph = "x=\"0\" y=\"0\" width=\"2\" height=\"2\" xadvance=\"3\"";
const std::string kCommon = "lineHeight=\"8\" scaleW=\"4\" scaleH=\"4\"";
std::string Font(const std::string& glyph, const std::string& common = kCommon,
                 const std::string& kerning = "") {
    return "<Font name=\"f\" texture=\"p\"><common " + common + "/><chars><char id=\"65\" " + glyph +
           "/></chars>" + (kerning.empty() ? "" : "<kernings>" + kerning + "</kernings>") + "</Font>";
}

// A scene with the page texture "p" (p.png beside it) and more resources.
std::string Scene(const std::string& objects, const std::string& resources = "") {
    return "<Scene><Resources><Texture name=\"p\" src=\"p.png\"/>" + resources + "</Resources>" + objects +
           "</Scene>";
}

// A PNG that is only a signature and a header (no pixels): enough for a decoder to tell the size.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string chunk = "IHDR";
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += static_cast<char>((value >> shift) & 0xFF);
    chunk += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
    png += chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((crc >> shift) & 0xFF);
    return png;
}

// Many sibling images sharing the page texture.
std::string ManyImages(int count) {
    std::string objects;
    for (int i = 0; i < count; ++i)
        objects += "<Image texture=\"p\" position=\"" + std::to_string(i % 64) + ",0\" size=\"2,2\"/>";
    return Scene(objects);
}

// One image with many attributes.
std::string ManyAttributes(int count) {
    std::string image = "<Image texture=\"p\"";
    for (int i = 0; i < count; ++i)
        image += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return Scene(image + "/>");
}

struct Case {
    const char* name;
    std::string scene;
    // Makes the files the scene names (in the content folder, the working folder's "content").
    std::function<void()> prepare = {};
    // A line the log must hold; empty when the scene must load without a word about it.
    std::string logged = {};
    // Updates before the frame is drawn.
    int frames = 30;
    // The parser's message when the scene must be refused whole.
    std::string refused = {};
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

const std::string kTextA = "<Text text=\"A\" font=\"f\"/>";

const Case kCases[] = {
    // Numbers
    {"ScrollBeyondTheIntRange",
     Scene("<ScrollCanvas size=\"32,16\" scroll-position=\"0,1e10\"><Image texture=\"p\" size=\"32,32\"/>"
           "</ScrollCanvas>")},
    {"SystemTextScaledHuge", Scene("<SystemText text=\"Hi\" scale=\"1e30\"/>")},
    {"SystemTextAtMinusInfinity", Scene("<SystemText text=\"Hi\" position=\"-inf,0\"/>")},
    {"SystemTextBeyondTheIntRange", Scene("<SystemText text=\"Hi\" position=\"3e9,3e9\" style=\"2\"/>")},
    {"SystemTextSizedHuge", Scene("<SystemText text=\"Hi\" size=\"3e9,3e9\" scale=\"2\"/>")},
    {"GlyphAtTheEndOfTheIntRange",
     Scene(kTextA, Font("x=\"0\" y=\"2147483647\" width=\"2\" height=\"8\" xadvance=\"3\""))},
    {"KerningOfTheIntMaximum",
     Scene("<Text text=\"AA\" font=\"f\"/>",
           Font(kGlyph, kCommon, "<kerning first=\"65\" second=\"65\" amount=\"2147483647\"/>"))},
    {"AdvanceBeyondTheIntRangeWrapped",
     Scene("<Text text=\"AAA A\" font=\"f\" size=\"16,32\" wrap=\"true\"/>",
           Font("x=\"0\" y=\"0\" width=\"2\" height=\"2\" xadvance=\"99999999999999999999\""))},
    {"LineHeightOfTheIntMaximum", Scene("<Text text=\"A&#10;A&#10;A\" font=\"f\"/>",
                                        Font(kGlyph, "lineHeight=\"2147483647\" scaleW=\"4\" scaleH=\"4\""))},
    {"LineHeightOverSeveralLines",
     Scene("<Text text=\"A&#10;A&#10;A\" font=\"f\"/>",
           Font(kGlyph, "lineHeight=\"1500000000\" scaleW=\"4\" scaleH=\"4\""))},
    {"GlyphOffsetOfTheIntMaximum", Scene(kTextA, Font(kGlyph + " xoffset=\"2147483647\""))},
    {"AdvancesSummingBeyondTheIntRange",
     Scene("<Text text=\"AAAA\" font=\"f\"/>",
           Font("x=\"0\" y=\"0\" width=\"2\" height=\"2\" xadvance=\"1500000000\""))},
    {"CanvasSizeBeyondTheIntRange", Scene("<Canvas canvas-size=\"3e9,8\"/>")},
    {"AutomaticCanvasSizeBeyondTheIntRange",
     Scene("<Canvas canvas-size=\"auto\"><Image texture=\"p\" position=\"3e9,0\" size=\"8,8\"/></Canvas>")},
    {"AutomaticCanvasSetSizeBeyondTheIntRange",
     Scene("<CanvasSet state=\"a\"><State name=\"a\"><Image texture=\"p\" position=\"3e9,0\" "
           "size=\"8,8\"/></State>"
           "</CanvasSet>")},
    {"AnimationFramesOfNoTime",
     Scene("<Image texture=\"p\" size=\"4,4\"><Animation><Frame rect=\"0,0,2,2\" time=\"1e-30\"/>"
           "<Frame rect=\"2,0,2,2\" time=\"1e-30\"/></Animation></Image>")},
    {"WrappedTextSizedHuge", Scene("<Text text=\"a\" size=\"3e9,8\" wrap=\"true\"/>")},
    {"TextScaledHuge", Scene("<Text text=\"a\" scale=\"1e30\"/>")},
    {"MarkupSizeHuge", Scene("<Text text=\"[size=99999999]a\"/>")},
    // Files that are not files, or not in the folder
    {"TextureLinkedToDevZero", Scene("<Image texture=\"z\"/>", "<Texture name=\"z\" src=\"zero.png\"/>"),
     [] { fs::create_symlink("/dev/zero", "content/zero.png"); },
     "Refused texture path outside the content folder: zero.png"},
    {"TextureThatIsANamedPipe", Scene("<Image texture=\"z\"/>", "<Texture name=\"z\" src=\"pipe.png\"/>"),
     [] { ASSERT_EQ(mkfifo("content/pipe.png", 0600), 0); }, "pipe.png): not a regular file"},
    {"TextureLinkedOutOfTheFolder", Scene("<Image texture=\"z\"/>", "<Texture name=\"z\" src=\"out.png\"/>"),
     [] { fs::create_symlink("../outside.png", "content/out.png"); },
     "Refused texture path outside the content folder: out.png"},
    {"TextureUnderAFolderLinkedOut",
     Scene("<Image texture=\"z\"/>", "<Texture name=\"z\" src=\"linked/outside.png\"/>"),
     [] { fs::create_directory_symlink("..", "content/linked"); },
     "Refused texture path outside the content folder: linked/outside.png"},
    // Pictures that explode
    {"PictureAboveThePixelBudget", Scene("<Image texture=\"z\"/>", "<Texture name=\"z\" src=\"huge.png\"/>"),
     [] { test::WriteFile("content/huge.png", PngHeader(16384, 16384)); }, "huge.png): 16384 x 16384 pixels"},
    // Scale
    {"TwoHundredThousandSiblingImages", ManyImages(200000), {}, {}, 1},
    {"HundredThousandAttributes",
     ManyAttributes(100000),
     {},
     {},
     1,
     "an element with more than 1000 attributes"},
};

class HostileContent : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        fs::create_directory("content");
        const std::string red = test::EncodePng(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u));
        test::WriteFile("content/p.png", red);
        test::WriteFile("outside.png", red);
        SetContentFolder("content");
    }
    void TearDown() override { SetContentFolder(""); }

    test::ScopedWorkDir dir;
};

TEST_P(HostileContent, LoadsUpdatesAndDrawsCleanly) {
    const Case& c = GetParam();
    if (c.prepare) c.prepare();
    test::LogCapture log;
    test::SceneHarness harness;
    ASSERT_TRUE(harness.Ok());
    if (!c.refused.empty()) {
        EXPECT_FALSE(harness.Load(c.scene));
        EXPECT_EQ(harness.Error(), c.refused);
        return;
    }
    ASSERT_TRUE(harness.Load(c.scene)) << harness.Error();
    harness.Run(c.frames);
    if (!c.logged.empty()) {
        EXPECT_TRUE(log.Contains(c.logged)) << "the log lacks: " << c.logged;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileContent, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
