// The scene renderer end to end: a scene file with its texture beside it is drawn after some
// seconds of updates into a PNG, and the picture shows what the scene's rules imply; bad
// arguments and missing files are refused with a message.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"

namespace {

// Pixels lie row by row from the top left, each as 0xAARRGGBB. At does not check its range; in a
// picture 64 wide, (30, 10) is element 670.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

// Asking for 4 channels makes stb_image give R, G, B, A bytes whatever the file holds. They are
// repacked with alpha on top, so opaque red, FF 00 00 FF, becomes 0xFFFF0000.
bool ReadPng(const std::string& path, Picture& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!data) return false;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t i = 0; i < out.argb.size(); ++i)
        out.argb[i] = static_cast<std::uint32_t>(data[4 * i + 3]) << 24 |
                      static_cast<std::uint32_t>(data[4 * i]) << 16 |
                      static_cast<std::uint32_t>(data[4 * i + 1]) << 8 | data[4 * i + 2];
    stbi_image_free(data);
    return true;
}

// The folder must exist already. The temporary stream closes at the end of the statement, so the
// file is complete before the tool is run.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each run overwrites tool.err, so ErrorOutput must be called before the next run. The result is
// the tool's exit code, not the raw wait status.
int RunTool(const std::string& arguments) {
    const std::string command = std::string(VYL_RENDER_SCENE) + " " + arguments + " 2> tool.err";
    return WEXITSTATUS(std::system(command.c_str()));
}

// The second image fades from opaque to clear within one second. The canvas is 8 wide at x 44 and
// its image 16 wide, so only x 44 to 51 may show red. The texture's path is relative to the scene
// file's folder.
constexpr const char* kScene = R"(<Scene size="64,48" background="#C8C8C8">
  <Resources><Texture name="red" src="assets/red.png"/></Resources>
  <Image texture="red" position="4,4" size="16,16"/>
  <Image texture="red" position="24,4" size="16,16"><Traits><alpha start="1" end="0" time="1"/></Traits></Image>
  <Gradient position="0,32" size="64,16" from="#000000" to="#FFFFFF"/>
  <SmartCanvas position="44,4" size="8,8"><Image texture="red" size="16,16"/></SmartCanvas>
</Scene>)";

TEST(RenderScene, DrawsTheSceneAfterItsUpdatesIntoAPng) {
    test::ScopedWorkDir dir;
    std::filesystem::create_directories("scene/assets");
    WriteFile("scene/assets/red.png", test::EncodePng(2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000u)));
    WriteFile("scene/scene.xml", kScene);

    // 0.5 seconds at 10 a second is 5 updates of 0.1 seconds each, which brings the fade to its
    // middle.
    ASSERT_EQ(RunTool("scene/scene.xml out.png --seconds 0.5 --fps 10"), 0);
    Picture picture;
    ASSERT_TRUE(ReadPng("out.png", picture));
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    // Half red over C8C8C8 gives (255 + 200) / 2, about 228 or E4, for red and 200 / 2 = 100 or 64
    // for green and blue. The gradient is sampled at pixel centres: 0.5 / 64 of 255 is about 2,
    // and 63.5 / 64 is about 253 or FD.
    const Probe probes[] = {
        {10, 10, 0xFFFF0000u}, {2, 2, 0xFFC8C8C8u},   // the image on the background
        {30, 10, 0xFFE46464u},                        // half faded after half a second
        {47, 7, 0xFFFF0000u},  {53, 7, 0xFFC8C8C8u},  // clipped by the smart canvas
        {0, 40, 0xFF020202u},  {63, 40, 0xFFFDFDFDu}, // the gradient's ends
    };
    for (const Probe& probe : probes) {
        const std::uint32_t drawn = picture.At(probe.x, probe.y);
        // The tolerance of 3 a channel leaves room for rounding in the blend and the gradient.
        EXPECT_TRUE(test::ColorNear(drawn, probe.colour, 3))
            << probe.x << "," << probe.y << ": " << test::ColorText(drawn);
    }

    // Without updates the fade has not begun; a size on the command line wins.
    ASSERT_EQ(RunTool("scene/scene.xml still.png --size 32x24"), 0);
    ASSERT_TRUE(ReadPng("still.png", picture));
    // The scene asks for 64 by 48; its "size" is read only when the command line gives none.
    EXPECT_EQ(picture.width, 32);
    // Without --seconds there are no updates, so the point that was half faded above is still full
    // red. The smaller picture crops the scene from its top left instead of scaling it, so (30,
    // 10) still lies in the second image.
    EXPECT_TRUE(test::ColorNear(picture.At(30, 10), 0xFFFF0000u)) << test::ColorText(picture.At(30, 10));
}

std::string ErrorOutput() {
    return test::ReadFile("tool.err");
}

// None of the files named here exist: arguments are checked before the scene is opened, so the
// exit code is 1 and not the 2 of a missing scene.
TEST(RenderScene, NamesTheBadArgumentAndItsLimits) {
    test::ScopedWorkDir dir;
    struct Case {
        const char* arguments;
        const char* message;
    };
    // "-3" is taken as the value of --fps, not as an option, and then fails the range check. NaN
    // compares false with everything, so the tool tests for "not at least 0" instead of "below 0".
    const Case cases[] = {
        {"", "give the scene file and the picture to write (0 given)"},
        {"a.xml out.png --size 100000x100000",
         "--size 100000x100000: give WIDTHxHEIGHT, each side 1 to 8192"},
        {"a.xml out.png --size 0x10", "--size 0x10: give WIDTHxHEIGHT"},
        {"a.xml out.png --size big", "--size big: give WIDTHxHEIGHT"},
        {"a.xml out.png --fps -3", "--fps -3: must be 1 to 1000"},
        {"a.xml out.png --seconds nan", "--seconds nan: must be 0 to 3600"},
        {"a.xml out.png --seconds", "--seconds: needs a value"},
        {"a.xml out.png --colour red", "--colour: unknown option"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunTool(c.arguments), 1) << c.arguments;
        const std::string message = ErrorOutput();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.arguments << ": " << message;
        // The reason is printed first and the usage after it, both on standard error.
        EXPECT_NE(message.find("usage:"), std::string::npos) << c.arguments;
    }
}

TEST(RenderScene, SaysWhatWentWrongWithTheScene) {
    test::ScopedWorkDir dir;
    std::filesystem::create_directories("scene");
    // The repeated attribute is on the second line, hence the ":2: " expected below.
    WriteFile("scene/bad.xml", "<Scene>\n  <Image size=\"4,4\" size=\"2,2\"/>\n</Scene>\n");
    // With no --size given, this attribute sets the picture's size, and it is refused before a
    // graphics context is created.
    WriteFile("scene/huge.xml", "<Scene size=\"100000,5\"/>");
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"missing.xml out.png", 2, "missing.xml: No such file"},
        {"scene/bad.xml out.png", 2, "scene/bad.xml:2: "},
        {"scene/huge.xml out.png", 2,
         "the scene's size \"100000,5\" is not usable: each side must be 1 to 8192"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunTool(c.arguments), c.status) << c.arguments;
        const std::string message = ErrorOutput();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.arguments << ": " << message;
        // The tool makes the path absolute to load the file but must report it as it was typed.
        EXPECT_EQ(message.find(dir.Path()), std::string::npos) << message; // no absolute path
    }
}

TEST(RenderScene, AssetsThatFailAreToldOnStandardErrorWithAnExitCodeOfTheirOwn) {
    test::ScopedWorkDir dir;
    std::filesystem::create_directories("scene");
    // Two kinds of failure: gone.png lies inside the scene's folder but does not exist, while
    // ../out.png leads out of that folder and is refused for its path.
    WriteFile("scene/scene.xml", R"(<Scene size="16,16">
  <Resources><Texture name="gone" src="assets/gone.png"/><Texture name="out" src="../out.png"/></Resources>
  <Image texture="gone" size="4,4"/><Image texture="out" size="4,4"/>
</Scene>)");
    // 3 is returned only when the drawing itself succeeded and at least one asset error was
    // counted; a scene that cannot be drawn gives 2.
    EXPECT_EQ(RunTool("scene/scene.xml out.png"), 3);
    const std::string message = ErrorOutput();
    EXPECT_NE(message.find("warning: Refused texture path outside the content folder: ../out.png"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("error: Texture named 'gone'"), std::string::npos) << message;
    EXPECT_NE(message.find("failed to load"), std::string::npos) << message;
    Picture picture;
    EXPECT_TRUE(ReadPng("out.png", picture)); // drawn all the same
}

} // namespace
