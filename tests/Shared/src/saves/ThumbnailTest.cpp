// Saved-game pictures of an 800 x 600 stage drawn offscreen: the 80 x 60 picture is a true
// reduction, whether drawn or reduced from the 256 x 256 one, which is stretched, both 8-bit
// PNG; the texture takes the picture over; pictures drawn together are those drawn alone; the background
// follows the stage's camera; nothing is drawn without a surface.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "app/qrApplication.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "platform/d3d9/GLTestControls.h"
#include "render/qrStencilMaskStack.h"
#include "saves/vylThumbnailCache.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylPageBackground.h"

namespace {

// Every colour has full alpha and channels of 0 or 255, so a picture with red and blue swapped, or
// one blended with something else, cannot pass for the right one.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kCyan = 0xFF00FFFFu; // not magenta: that is the transparent colour key

// A decoded PNG: its header's depth and colour type and its pixels as 0xAARRGGBB.
struct Picture {
    // These stay zero and `argb` stays empty when decoding fails, so the size checks of the tests
    // fail before a pixel is read.
    int width = 0, height = 0, depth = 0, colourType = 0;
    std::vector<std::uint32_t> argb;
    // Rows run from the top with no padding; there is no range check here, so callers test x and y
    // first, as Expect does.
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

// A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all. Depth is byte
// 24 and colour type byte 25, after the signature, the chunk's length and type (8) and the width
// and height (8). Both are read from the header because the decoder hands back 8-bit samples
// whatever the file holds.
Picture Decode(const std::string& png) {
    Picture picture;
    if (png.size() < 33) return picture;
    picture.depth = static_cast<unsigned char>(png[24]);
    picture.colourType = static_cast<unsigned char>(png[25]);
    int channels = 0;
    // The final 4 asks for RGBA whatever the file stores, which is why the loop below can step 4
    // bytes per pixel; `channels` receives the file's own count and is not used.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                              &picture.width, &picture.height, &channels, 4);
    if (!pixels) return picture;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const stbi_uc* p = pixels + 4 * i;
        // RGBA bytes become one 0xAARRGGBB value: 255, 0, 0, 255 gives 0xFFFF0000, which is kRed.
        picture.argb.push_back((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                               (std::uint32_t{p[1]} << 8) | p[2]);
    }
    stbi_image_free(pixels);
    return picture;
}

// Both overrides are empty, so the application the fixture needs adds no updates or drawing of its
// own to what a test draws.
class StillApplication : public qrApplication {
public:
    void OnUpdate(float) override {}
    void OnRender() override {}
};

// GoogleTest builds a new fixture for each test, so device and application are new each time.
// TearDown runs before the members are destroyed, which lets the singletons go while the device
// their textures belong to still exists.
class ThumbnailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The registry outlives a single suite, and another suite in the same program may have
        // filled it already; "Group" stands for the whole set of engine types.
        if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    }
    void SetUp() override { ASSERT_TRUE(device.Ok()); }
    // Without this, a stored slot or a texture made on this test's device would reach the next
    // test, where AddSolid would find the name loaded and keep it.
    void TearDown() override {
        vylThumbnailCache::Destroy();
        qrAssetManager::Destroy();
        qrStencilMaskStack::Destroy();
    }

    // The root element's name picks the type to create, and the object then loads itself from the
    // same element. A parse error is recorded as a failure without stopping the test.
    static std::unique_ptr<qrObject> Make(const std::string& text) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse(text)) << xml.GetError();
        std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(xml.GetName()));
        if (object) {
            object->Load(&xml);
            object->Update(0.0f); // as every frame before it is drawn
        }
        return object;
    }
    // Four quarters of solid pictures: red, green over blue, yellow.
    static std::unique_ptr<qrObject> Quarters() {
        // The textures go in under their names before the XML that refers to them is loaded.
        for (auto [name, colour] :
             {std::pair{"red", kRed}, {"green", kGreen}, {"blue", kBlue}, {"yellow", kYellow}})
            AddSolid(name, colour);
        return Make(R"(<Group size="800,600">
            <Image texture="red" size="400,300"/><Image texture="green" position="400,0" size="400,300"/>
            <Image texture="blue" position="0,300" size="400,300"/>
            <Image texture="yellow" position="400,300" size="400,300"/></Group>)");
    }
    static void AddSolid(const std::string& name, std::uint32_t argb) {
        // A name already loaded keeps its first colour, so Quarters can be called again without
        // adding duplicates.
        if (qrAssetManager::Instance()->FindLoaded("Texture", name)) return;
        const std::string png = test::EncodePng(4, 4, std::vector<std::uint32_t>(16, argb));
        auto* texture = new qrTexture(name);
        ASSERT_TRUE(texture->LoadFromMemory(png.data(), static_cast<int>(png.size())));
        qrAssetManager::Instance()->AddLoaded(name, texture);
    }
    static void Expect(const Picture& picture, int x, int y, std::uint32_t colour) {
        // The bounds come first so that an empty or too small picture is reported as a failure
        // instead of being read past its end. The assertion leaves only this helper; the caller
        // goes on.
        ASSERT_TRUE(x < picture.width && y < picture.height);
        EXPECT_TRUE(test::ColorNear(picture.At(x, y), colour, 2))
            << "at " << x << "," << y << ": " << test::ColorText(picture.At(x, y)) << " expected "
            << test::ColorText(colour);
    }

    // The four quarters at 80 x 60.
    static void ExpectReduction(const Picture& reduced) {
        ASSERT_EQ(reduced.width, 80);
        ASSERT_EQ(reduced.height, 60);
        EXPECT_EQ(reduced.depth, 8);
        // At a tenth of the stage the quarters meet at x = 400 / 10 = 40 and y = 300 / 10 = 30.
        // The points at 38 and 42, and at 28 and 32, lie two pixels either side of those edges,
        // clear of any blending there, yet close enough to catch a shifted or wrongly scaled
        // picture.
        for (auto [x, y, colour] : {std::tuple{2, 2, kRed},
                                    {38, 28, kRed},
                                    {42, 2, kGreen},
                                    {77, 28, kGreen},
                                    std::tuple{2, 32, kBlue},
                                    {42, 57, kYellow}})
            Expect(reduced, x, y, colour);
    }

    // Declared before the application, so it is made first and destroyed last. Its size equals the
    // stage's.
    test::ScopedDevice device{800, 600};
    StillApplication application;
};

TEST_F(ThumbnailTest, TheSmallPictureIsAReductionAndTheSquareOneIsStretched) {
    auto stage = Quarters();
    // An offset that must not show in the picture: if it did, the quarters would meet at row 33.4
    // instead of 30, and the blue point at (2, 32) would be red.
    stage->SetPosition(qrVector2{12.0f, 34.0f});
    vylPageBackground background;
    std::string small, square;
    vylThumbnailCache* cache = vylThumbnailCache::Instance();
    ASSERT_TRUE(cache->Render(stage.get(), &background, -1, 80, 60, &small, nullptr, nullptr));
    ASSERT_TRUE(cache->Render(stage.get(), &background, -1, 256, 256, &square, nullptr, nullptr));
    // The stage is left as it was.
    EXPECT_EQ(stage->GetPosition(), (qrVector2{12.0f, 34.0f}));
    EXPECT_EQ(stage->GetScale(), 1.0f);

    ExpectReduction(Decode(small));

    // Width and height scale separately, 256 / 800 = 0.32 and 256 / 600 = 0.43. Keeping the
    // stage's proportions would fill only 192 of the 256 rows, so colours at both row 2 and row
    // 253 show that the picture is stretched.
    const Picture stretched = Decode(square);
    ASSERT_EQ(stretched.width, 256);
    ASSERT_EQ(stretched.height, 256);
    EXPECT_EQ(stretched.depth, 8);
    // 300 of 600 stage rows make 128 of 256 picture rows.
    for (auto [x, y, colour] : {std::tuple{64, 2, kRed},
                                {64, 126, kRed},
                                {64, 130, kBlue},
                                {200, 126, kGreen},
                                std::tuple{200, 130, kYellow},
                                {250, 253, kYellow}})
        Expect(stretched, x, y, colour);
}

// A save draws the stage once: its small picture is the large one's, reduced.
TEST_F(ThumbnailTest, ASquarePictureReducedShowsTheStageAsTheSmallPictureDoes) {
    auto stage = Quarters();
    auto texture = std::make_unique<qrTexture>();
    vylThumbnailCache* cache = vylThumbnailCache::Instance();
    ASSERT_TRUE(cache->Render(stage.get(), nullptr, -1, 256, 256, nullptr, texture.get(), nullptr));
    std::string drawn;
    // The reference: the same stage drawn again straight to a PNG, which the encoding of the
    // texture must match byte for byte.
    ASSERT_TRUE(cache->Render(stage.get(), nullptr, -1, 256, 256, &drawn, nullptr, nullptr));
    // Twice, so that the encoder's thread, started by the first, is used again.
    for (int time = 0; time < 2; ++time) {
        // New strings on each pass, so the second cannot succeed on what the first left behind.
        std::string png, small;
        ASSERT_TRUE(cache->EncodeWithReduced(*texture, 80, 60, png, small));
        EXPECT_EQ(png, drawn) << "the large picture is encoded as the drawing would be";
        ExpectReduction(Decode(small));
    }

    // Nothing to reduce, nothing to reduce to, or a picture that would grow.
    std::string png = "untouched", small = "untouched";
    // The four refusals share the two strings, which are checked once at the end, so a write by
    // any of them would show. 80 x 300 exceeds the 256 x 256 source only in height and 300 x 60
    // only in width, so each dimension has to be checked by itself.
    qrTexture empty;
    EXPECT_FALSE(cache->EncodeWithReduced(empty, 80, 60, png, small));
    EXPECT_FALSE(cache->EncodeWithReduced(*texture, 0, 60, png, small));
    EXPECT_FALSE(cache->EncodeWithReduced(*texture, 80, 300, png, small));
    EXPECT_FALSE(cache->EncodeWithReduced(*texture, 300, 60, png, small));
    EXPECT_EQ(png, "untouched");
    EXPECT_EQ(small, "untouched");
}

TEST_F(ThumbnailTest, TheTextureTakesThePictureAndTheSlotStoreIsTold) {
    auto stage = Quarters();
    auto texture = std::make_unique<qrTexture>();
    ASSERT_TRUE(vylThumbnailCache::Instance()->Render(stage.get(), nullptr, -1, 256, 256, nullptr,
                                                      texture.get(), nullptr));
    ASSERT_NE(texture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_TRUE(texture->IsOwned());

    // `stored` starts at -1, so a 5 can only have come from the callback.
    struct Listener : qrObserver<vylThumbnailCache> {
        void OnThumbnailStored(int slot) override { stored = slot; }
        int stored = -1;
    } listener;
    vylThumbnailCache::Instance()->AddObserver(&listener);
    // With no string and no texture to fill, the slot is the only place the picture can go; Find
    // then gives back its PNG.
    ASSERT_TRUE(
        vylThumbnailCache::Instance()->Render(stage.get(), nullptr, 5, 80, 60, nullptr, nullptr, nullptr));
    EXPECT_EQ(listener.stored, 5);
    ASSERT_NE(vylThumbnailCache::Instance()->Find(5), nullptr);
    Expect(Decode(*vylThumbnailCache::Instance()->Find(5)), 2, 2, kRed);
    // The listener is a local, so it is taken off before it goes out of scope; the cache lives on
    // until TearDown.
    vylThumbnailCache::Instance()->RemoveObserver(&listener);
}

// A save draws both of its pictures in one scene: each comes out as drawn alone, one that cannot
// be drawn leaves its place untouched, and the frame on the back buffer stays as it was.
TEST_F(ThumbnailTest, PicturesDrawnTogetherAreThoseDrawnAloneAndLeaveTheFrame) {
    auto stage = Quarters();
    IDirect3DDevice9* d3d = device.Device();
    ASSERT_TRUE(SUCCEEDED(d3d->BeginScene()));
    // Cyan occurs in none of the quarters, so any stage drawing that reached the back buffer would
    // show.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, kCyan, 1.0f, 0);
    d3d->EndScene();

    vylThumbnailCache* cache = vylThumbnailCache::Instance();
    struct Case {
        unsigned width, height;
        bool drawn;
    };
    // The picture that cannot be drawn stands in the middle, so the last one shows that a failure
    // does not end the batch.
    const Case cases[] = {{256, 256, true}, {0, 60, false}, {80, 60, true}};
    std::string together[std::size(cases)];
    auto texture = std::make_unique<qrTexture>();
    std::vector<vylThumbnailCache::Picture> pictures;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        together[i] = "untouched";
        // The addresses stay good because `together` is a fixed array. Only the first picture also
        // asks for a texture, which covers filling both outputs from one drawing.
        pictures.push_back({cases[i].width, cases[i].height, &together[i], i == 0 ? texture.get() : nullptr});
    }
    EXPECT_FALSE(cache->RenderPictures(stage.get(), nullptr, pictures, nullptr)); // one was not drawn
    // This reads whatever target is current, so it also shows that the back buffer was set again:
    // a 256 x 256 picture left in place would give red at (5, 5).
    EXPECT_TRUE(test::ColorNear(test::ReadRenderTarget(d3d).At(5, 5), kCyan));
    EXPECT_EQ(stage->GetScale(), 1.0f);
    ASSERT_NE(texture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 256);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].width << " x " << cases[i].height);
        if (!cases[i].drawn) {
            EXPECT_EQ(together[i], "untouched");
            continue;
        }
        std::string alone;
        ASSERT_TRUE(cache->Render(stage.get(), nullptr, -1, cases[i].width, cases[i].height, &alone, nullptr,
                                  nullptr));
        EXPECT_EQ(together[i], alone);
        EXPECT_EQ(Decode(together[i]).width, static_cast<int>(cases[i].width));
    }
    EXPECT_TRUE(test::ColorNear(test::ReadRenderTarget(d3d).At(5, 5), kCyan));
}

TEST_F(ThumbnailTest, ThePictureOfTheBackgroundFollowsTheStageCamera) {
    AddSolid("sky", kCyan);
    vylPageBackground background;
    background.SetCustom(true);
    background.SetColor(qrColor(0, 1, 0, 1));
    background.SetImage("sky", true);

    auto plain = Make(R"(<Group size="800,600"/>)");
    // The camera stands 400 of 800 stage units along, which is 40 of the picture's 80 columns. The
    // sky then starts at column 40, leaving column 5 to the background colour while column 75
    // still shows sky.
    auto withCamera = Make(R"(<Group size="800,600"><Group name="Camera" position="400,0"/></Group>)");
    std::string png;
    ASSERT_TRUE(
        vylThumbnailCache::Instance()->Render(plain.get(), &background, -1, 80, 60, &png, nullptr, nullptr));
    Picture drawn = Decode(png);
    Expect(drawn, 5, 30, kCyan);
    Expect(drawn, 75, 30, kCyan);
    ASSERT_TRUE(vylThumbnailCache::Instance()->Render(withCamera.get(), &background, -1, 80, 60, &png,
                                                      nullptr, nullptr));
    drawn = Decode(png);
    Expect(drawn, 5, 30, kGreen); // the clear colour: the background's own
    Expect(drawn, 75, 30, kCyan);
}

TEST_F(ThumbnailTest, NothingIsDrawnForAnEmptySizeOrWithoutARenderSurface) {
    auto stage = Quarters();
    std::string png = "untouched";
    vylThumbnailCache* cache = vylThumbnailCache::Instance();
    EXPECT_FALSE(cache->Render(stage.get(), nullptr, -1, 0, 60, &png, nullptr, nullptr));
    EXPECT_FALSE(cache->Render(stage.get(), nullptr, -1, 80, 0, &png, nullptr, nullptr));
    EXPECT_FALSE(cache->Render(nullptr, nullptr, -1, 80, 60, &png, nullptr, nullptr));
    // A group without a size gives no area to scale from, and is refused like the zero sizes
    // above.
    auto empty = Make(R"(<Group/>)");
    EXPECT_FALSE(cache->Render(empty.get(), nullptr, -1, 80, 60, &png, nullptr, nullptr));

    test::LogCapture log;
    // Set only after Quarters has loaded its textures, so that the creation it fails is the one
    // Render needs. The same stage and size are drawn successfully in other tests, which leaves
    // this result as the cause.
    d3d9::InjectTextureCreationResult(D3DERR_INVALIDCALL);
    auto texture = std::make_unique<qrTexture>();
    EXPECT_FALSE(cache->Render(stage.get(), nullptr, -1, 80, 60, &png, texture.get(), nullptr));
    // The failure path owes the caller the same as success does for the stage, its scale back at
    // 1, and must leave both outputs as they were.
    EXPECT_EQ(png, "untouched");
    EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(stage->GetScale(), 1.0f);
}

} // namespace
