// Texture assets on the offscreen device: loading from files and from the external provider
// (colour key, crop to the hardware limit), definition sizes, failure reports, content paths
// that would leave the working folder, reload after a device reset (also one that fails while
// the device texture announces its restoration), generated textures that take over a new
// picture, and the purge the device runs when video memory is short.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "AssetTestSupport.h"
#include "GraphicsFixture.h"
#include "assets/qrTexture.h"
#include "platform/d3d9/GLTestControls.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"

namespace {

#define EXPECT_COLOR(actual, expected)                                                                       \
    EXPECT_TRUE(test::ColorNear((actual), (expected)))                                                       \
        << test::ColorText(actual) << " vs " << test::ColorText(expected)

std::string SolidPng(unsigned width, unsigned height, std::uint32_t argb) {
    return test::EncodePng(width, height, std::vector<std::uint32_t>(std::size_t{width} * height, argb));
}

test::Pixels TexturePixels(qrTexture* texture) {
    return test::ReadTexture(texture ? texture->GetD3DTexture() : nullptr);
}

// A PNG chunk: length, type, data and the checksum of type and data.
std::string PngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    const auto put = [&chunk](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += static_cast<char>((value >> shift) & 0xFF);
    };
    put(static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    chunk += body;
    put(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

// Deflates `data` into the stream, flushed to a byte boundary.
void DeflateInto(z_stream& stream, const std::string& data, std::string& out) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    char buffer[16384];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_SYNC_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
}

// A 2 x 1 RGBA picture, red then green, whose pixel stream goes on after the two pixels with
// `extra` more inflated bytes and then damage (a block of a type deflate does not have): a
// decoder that inflates the whole stream fails there.
std::string PngWithALongTail(std::size_t extra) {
    const std::string header("\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0", 13);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string pixels;
    DeflateInto(stream, std::string("\0\xFF\0\0\xFF\0\xFF\0\xFF", 9), pixels);
    DeflateInto(stream, std::string(extra, '\0'), pixels);
    deflateEnd(&stream);
    pixels += '\x07';
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", pixels) +
           PngChunk("IEND", "");
}

bool HasLine(const test::LogCapture& log, const std::string& text, int type) {
    for (const auto& [message, kind] : log.messages) {
        if (message == text && kind == type) return true;
    }
    return false;
}

class TextureAsset : public test::AssetFixture {
protected:
    // The device of the test; a maximum texture size caps what the adapter reports.
    void StartDevice(unsigned maxTextureSize = 0, int width = 800, int height = 600) {
        device_.reset();
        if (maxTextureSize) d3d9::SetMaxTextureSizeLimit(maxTextureSize);
        device_ = std::make_unique<test::ScopedDevice>(width, height);
        ASSERT_TRUE(device_->Ok());
    }
    qrTexture* Texture(const std::string& name) {
        return dynamic_cast<qrTexture*>(Manager()->GetAsset("Texture", name));
    }
    std::unique_ptr<test::ScopedDevice> device_;
};

TEST_F(TextureAsset, FromFileWithColourKeyAndCrop) {
    ASSERT_NO_FATAL_FAILURE(StartDevice(64, 64, 32));
    // 100 x 8: red counts the columns; one magenta pixel at (3, 2).
    std::vector<std::uint32_t> pixels(100 * 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 100; ++x)
            pixels[y * 100 + x] = 0xFF000000u | (x << 16) | y;
    pixels[2 * 100 + 3] = 0xFFFF00FF;
    std::filesystem::create_directory("art");
    test::WriteFile("art/wide.png", test::EncodePng(100, 8, pixels));
    test::LoadCatalogText(R"(<R><Texture name="Wide" src="art\wide.png" default-size="32,16"/></R>)");

    qrTexture* texture = Texture("wide");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 8);
    EXPECT_EQ(texture->GetActualWidth(), 64);
    EXPECT_EQ(texture->GetCustomWidth(), 32);
    EXPECT_EQ(texture->GetCustomHeight(), 16);
    EXPECT_EQ(texture->GetSource(), "art\\wide.png");
    EXPECT_TRUE(texture->IsOwned());
    const qrVector2 scale = texture->GetUVScale();
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);

    const test::Pixels out = TexturePixels(texture);
    ASSERT_EQ(out.width, 64u);
    EXPECT_COLOR(out.At(10, 4), 0xFF0A0004);
    EXPECT_COLOR(out.At(63, 7), 0xFF3F0007);
    EXPECT_COLOR(out.At(3, 2), 0x00000000);
}

TEST_F(TextureAsset, ProviderAssetOfTheNameWinsOverTheFile) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    test::WriteFile("hero.png", SolidPng(4, 4, 0xFF0000FF));
    auto* provider = new test::MemoryProvider();
    provider->assets["Hero"] = SolidPng(2, 3, 0xFFFF0000);
    provider->assets["Keyed"] = SolidPng(2, 2, 0xFFFF00FF);
    Manager()->SetExternalProvider(provider);
    test::LoadCatalogText(R"(<R><Texture name="Hero" src="hero.png"/><Texture name="Keyed"/>
                             <Texture name="FileOnly" src="hero.png"/></R>)");
    const std::size_t blocks = TrackedBlockCount();

    qrTexture* hero = Texture("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetWidth(), 2);
    EXPECT_EQ(hero->GetHeight(), 3);
    EXPECT_EQ(hero->GetSource(), "hero.png"); // still names the file; the provider is asked by name
    EXPECT_COLOR(TexturePixels(hero).At(1, 2), 0xFFFF0000);
    EXPECT_COLOR(TexturePixels(Texture("Keyed")).At(0, 0), 0x00000000);
    EXPECT_EQ(TrackedBlockCount(), blocks); // every provider buffer was given back

    // A provider that knows the name but cannot open it: the file is used.
    provider->unopenable = true;
    provider->assets["FileOnly"] = "";
    qrTexture* fileOnly = Texture("FileOnly");
    ASSERT_NE(fileOnly, nullptr);
    EXPECT_EQ(fileOnly->GetWidth(), 4);
    EXPECT_COLOR(TexturePixels(fileOnly).At(0, 0), 0xFF0000FF);
}

// A picture from the provider is judged by its first bytes before the rest is read: a long
// asset that is no picture, or one beyond the pixel budget, costs only those bytes.
TEST_F(TextureAsset, AProviderPictureIsJudgedByItsHeaderBeforeItIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const std::size_t head = qrDXTexture::kHeaderBytes;
    const std::string zeros(4u << 20, '\0');
    std::string huge = SolidPng(4, 4, 0xFF808080) + zeros; // the header says 9000 x 9000
    huge.replace(16, 8, std::string("\0\0\x23\x28\0\0\x23\x28", 8));
    // A JPEG whose frame header lies beyond the first bytes, after three long metadata segments.
    std::string deep = test::EncodeJpeg(5, 3, std::vector<std::uint32_t>(15, 0xFF2040C0));
    for (int i = 0; i < 3; ++i)
        deep.insert(2, "\xFF\xE1\xFF\xFF" + std::string(0xFFFD, 'x'));
    const std::string small = SolidPng(3, 2, 0xFF00FF00);
    auto* provider = new test::MemoryProvider();
    provider->assets = {
        {"Zeros", zeros}, {"Huge", huge}, {"Deep", deep}, {"Broken", "\xFF\xD8" + zeros}, {"Small", small}};
    Manager()->SetExternalProvider(provider);
    test::LoadCatalogText(R"(<R><Texture name="Zeros"/><Texture name="Huge"/><Texture name="Deep"/>
                             <Texture name="Broken"/><Texture name="Small"/></R>)");
    struct Case {
        const char* name;
        int width; // 0: refused
        std::size_t mostRead;
        const char* line; // logged on refusal
    };
    const Case cases[] = {
        {"Zeros", 0, head, "Failed to create texture: Invalid data"},
        {"Huge", 0, head, "Texture : 9000 x 9000 pixels, more than the 67108864 a picture may have."},
        {"Deep", 5, head + deep.size(), ""},
        {"Broken", 0, head, "Failed to create texture: Invalid data"}, // a JPEG's start, then damage
        {"Small", 3, small.size(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        provider->bytesRead = 0;
        qrTexture* texture = Texture(c.name);
        EXPECT_LE(provider->bytesRead, c.mostRead);
        if (c.width == 0) {
            EXPECT_EQ(texture, nullptr);
            EXPECT_TRUE(log.Contains(c.line));
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width);
    }
}

// A picture's pixel stream is inflated as far as the rows its header promises and no further:
// what follows them, however long it would inflate, is never read.
TEST_F(TextureAsset, APictureStreamIsInflatedOnlyAsFarAsItsHeaderNeeds) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    auto* provider = new test::MemoryProvider();
    provider->assets["Tailed"] = PngWithALongTail(16u << 20);
    Manager()->SetExternalProvider(provider);
    test::LoadCatalogText(R"(<R><Texture name="Tailed"/></R>)");
    qrTexture* texture = Texture("Tailed");
    ASSERT_NE(texture, nullptr);
    const test::Pixels pixels = TexturePixels(texture);
    ASSERT_EQ(pixels.width, 2u);
    EXPECT_COLOR(pixels.At(0, 0), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(1, 0), 0xFF00FF00);
}

// Pictures past the device's budget of texture memory: assets nobody uses are purged to make
// room, and when that is not enough the texture is refused as out of video memory, judged
// from its header before the picture is decoded.
TEST_F(TextureAsset, PicturesPastTheBudgetPurgeUnusedOnesAndAreThenRefused) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    auto* provider = new test::MemoryProvider();
    provider->assets = {{"A", SolidPng(16, 16, 0xFFFF0000)},
                        {"B", SolidPng(16, 16, 0xFF00FF00)},
                        {"C", SolidPng(16, 16, 0xFF0000FF)}};
    std::string damaged = SolidPng(16, 16, 0xFF808080);
    const std::size_t pixels = damaged.find("IDAT") + 4;
    damaged.replace(pixels, 8, std::string(8, '\xFF'));
    provider->assets["Damaged"] = damaged;
    Manager()->SetExternalProvider(provider);
    test::LoadCatalogText(R"(<R><Texture name="A"/><Texture name="B"/><Texture name="C"/>
                             <Texture name="Damaged"/></R>)");
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    device->SetTextureBudget(qrDXTexture::GetHeldBytes() + 2 * 16 * 16 * 4);
    Manager()->AddRef(Texture("A"));
    qrTexture* b = Texture("B");
    Manager()->AddRef(b);
    {
        test::LogCapture log;
        EXPECT_EQ(Texture("C"), nullptr);
        EXPECT_TRUE(HasLine(log, "Create texture: Out of video memory", qrDebug::kWarning));
        EXPECT_TRUE(HasLine(log, "Failed to create texture: Out of video memory", qrDebug::kError));
        EXPECT_TRUE(HasLine(log, "Texture named 'C': Unable to load source ''", qrDebug::kError));
        EXPECT_EQ(Texture("Damaged"), nullptr);
        EXPECT_FALSE(log.Contains("Invalid data"));
        EXPECT_LE(qrDXTexture::GetHeldBytes(), device->GetTextureBudget());
    }
    Manager()->ReleaseRef(b);
    test::LogCapture log;
    ASSERT_NE(Texture("C"), nullptr);
    EXPECT_TRUE(HasLine(log, "Deleting unused asset from video memory (texture.b)", qrDebug::kVerbose));
    EXPECT_EQ(Manager()->FindLoaded("Texture", "B"), nullptr);
    EXPECT_NE(Manager()->FindLoaded("Texture", "A"), nullptr);
}

TEST_F(TextureAsset, DefinitionSizesAndSave) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    test::WriteFile("a.png", SolidPng(20, 10, 0xFF112233));
    test::WriteFile("b.png", SolidPng(6, 6, 0xFF112233));
    test::LoadCatalogText(
        R"(<R><Texture name="Sized" src="a.png" source="b.png" size="-4,10.9" default-size="8,0"/></R>)");
    qrTexture* texture = Texture("Sized");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSource(), "b.png");
    EXPECT_EQ(texture->GetWidth(), 0);
    EXPECT_EQ(texture->GetHeight(), 10);
    EXPECT_EQ(texture->GetActualWidth(), 6);
    EXPECT_EQ(texture->GetCustomWidth(), 8);
    EXPECT_EQ(texture->GetCustomHeight(), 0);
    const qrVector2 scale = texture->GetUVScale();
    EXPECT_FLOAT_EQ(scale.x, 0.0f);
    EXPECT_FLOAT_EQ(scale.y, 10.0f / 6.0f);

    qrXML saved("Texture");
    EXPECT_TRUE(texture->Save(&saved));
    EXPECT_EQ(saved.ReadString("name", ""), "Sized");
    EXPECT_EQ(saved.ReadString("source", ""), "b.png");
    EXPECT_EQ(saved.ReadString("size", ""), "0,10");
    EXPECT_FALSE(saved.HasAttribute("default-size"));

    qrTexture empty;
    EXPECT_FLOAT_EQ(empty.GetUVScale().x, 1.0f);
    EXPECT_FLOAT_EQ(empty.GetUVScale().y, 1.0f);
    EXPECT_TRUE(empty.Reload()); // nothing to load again
    qrXML blank("Texture");
    empty.Save(&blank);
    EXPECT_TRUE(blank.HasAttribute("source"));
}

TEST_F(TextureAsset, DamagedOrMissingSourcesReportAndGiveNull) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const std::string png = SolidPng(32, 32, 0xFF808080);
    test::WriteFile("cut.png", png.substr(0, png.size() / 2));
    test::WriteFile("noise.png", "not an image at all");
    std::filesystem::create_directory("inside");
    test::WriteFile("inside/ok.png", png);
    test::WriteFile("outside.png", png);
    test::LoadCatalogText(R"(<R>
        <Texture name="Cut" src="cut.png"/><Texture name="Noise" src="noise.png"/>
        <Texture name="Gone" src="missing.png"/><Texture src="missing.png"/>
        <Texture name="Up" src="inside/../outside.png"/><Texture name="Root" src="/etc/hostname"/>
        <Texture name="Drive" src="C:\outside.png"/><Texture name="Empty"/>
        <Texture name="Ok" src="inside\ok.png"/></R>)");
    struct Case {
        const char* name;
        const char* line; // the error line, "" when the texture loads
    };
    const Case cases[] = {
        {"Cut", "Texture named 'Cut': Unable to load source 'cut.png'"},
        {"Noise", "Texture named 'Noise': Unable to load source 'noise.png'"},
        {"Gone", "Texture named 'Gone': Unable to load source 'missing.png'"},
        {"", "Unnamed Texture: Unable to load source 'missing.png'"},
        {"Up", "Texture named 'Up': Unable to load source 'inside/../outside.png'"},
        {"Root", "Texture named 'Root': Unable to load source '/etc/hostname'"},
        {"Drive", "Texture named 'Drive': Unable to load source 'C:\\outside.png'"},
        {"Empty", "Texture named 'Empty': Unable to load source ''"},
        {"Ok", ""},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        qrTexture* texture = Texture(c.name);
        if (*c.line == '\0') {
            EXPECT_NE(texture, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(texture, nullptr) << c.name;
        EXPECT_TRUE(HasLine(log, c.line, qrDebug::kError)) << c.name;
    }
    EXPECT_EQ(Manager()->GetLoadedCount(), 1u);
}

TEST_F(TextureAsset, ReloadAfterAResetRestoresThePictureAndKeepsTheDefinedSize) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    test::WriteFile("sky.png", SolidPng(8, 4, 0xFF3366CC));
    test::LoadCatalogText(R"(<R><Texture name="Sky" src="sky.png" size="6,3"/></R>)");
    qrTexture* sky = Texture("Sky");
    ASSERT_NE(sky, nullptr);
    qrDirectXDevice* device = qrDirectXDevice::Instance();

    ASSERT_TRUE(device->Reset(false, 0, 0));
    EXPECT_COLOR(TexturePixels(sky).At(7, 3), 0xFF3366CC);
    test::LogCapture log;
    Manager()->ReloadAll();
    EXPECT_TRUE(HasLine(log, "Reloading (1) assets", qrDebug::kLog));
    EXPECT_EQ(sky->GetWidth(), 6);
    EXPECT_EQ(sky->GetHeight(), 3);
    EXPECT_COLOR(TexturePixels(sky).At(0, 0), 0xFF3366CC);

    // The picture cannot be made while the device texture announces its restoration: the
    // device texture stays (empty) and the manager's reload fills it again.
    qrDXTexture* picture = sky->GetDeviceTexture();
    d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_TRUE(device->Reset(false, 0, 0));
    EXPECT_EQ(sky->GetDeviceTexture(), picture);
    EXPECT_EQ(sky->GetD3DTexture(), nullptr);
    EXPECT_TRUE(HasLine(log, "Failed to reload asset: Sky", qrDebug::kLog));
    Manager()->ReloadAll();
    EXPECT_COLOR(TexturePixels(sky).At(0, 0), 0xFF3366CC);

    // A source gone for good: the reload logs and the failed device texture goes.
    std::remove("sky.png");
    test::LogCapture later;
    Manager()->ReloadAll();
    EXPECT_TRUE(HasLine(later, "Failed to reload asset: Sky", qrDebug::kLog));
    EXPECT_EQ(sky->GetDeviceTexture(), nullptr);
}

TEST_F(TextureAsset, GeneratedTextureTakesOverTheNewPicture) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    auto* first = new qrTexture();
    const std::string red = SolidPng(4, 4, 0xFFFF0000);
    ASSERT_TRUE(first->LoadFromMemory(red.data(), static_cast<int>(red.size())));
    auto* second = new qrTexture();
    const std::string green = SolidPng(2, 2, 0xFF00FF00);
    ASSERT_TRUE(second->LoadFromMemory(green.data(), static_cast<int>(green.size())));
    qrDXTexture* greenPicture = second->GetDeviceTexture();
    const std::size_t resources = device->GetResourceCount();

    EXPECT_EQ(Manager()->AddGeneratedTexture("GameStateThumbnail#0", first), first);
    EXPECT_EQ(Manager()->AddGeneratedTexture("GameStateThumbnail#0", second), first);
    EXPECT_EQ(first->GetDeviceTexture(), greenPicture);
    EXPECT_EQ(first->GetWidth(), 2);
    EXPECT_EQ(device->GetResourceCount(), resources - 1); // the red picture went
    EXPECT_COLOR(TexturePixels(first).At(1, 1), 0xFF00FF00);
}

TEST_F(TextureAsset, BorrowedDeviceTexturesAreNeverDeleted) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    qrDXTexture* one = device->CreateTexture(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    qrDXTexture* two = device->CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(one && two);
    {
        qrTexture texture;
        texture.AttachDeviceTexture(one, false);
        EXPECT_EQ(texture.GetWidth(), 16);
        EXPECT_FALSE(texture.IsOwned());
        texture.AttachDeviceTexture(two, false);
        EXPECT_TRUE(device->IsRegistered(one));
        EXPECT_EQ(texture.GetD3DTexture(), two->GetTexture());
        texture.AttachDeviceTexture(nullptr, false);
        EXPECT_EQ(texture.GetD3DTexture(), nullptr);
        texture.AttachDeviceTexture(one, false);
    }
    EXPECT_TRUE(device->IsRegistered(one));
    // A device texture the device deletes itself is forgotten by the texture holding it.
    qrTexture holder;
    holder.AttachDeviceTexture(two, true);
    delete two;
    EXPECT_EQ(holder.GetDeviceTexture(), nullptr);
    delete one;
}

TEST_F(TextureAsset, OutOfVideoMemoryPurgesUnusedTexturesBeforeTheRetry) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    test::WriteFile("a.png", SolidPng(4, 4, 0xFF010203));
    test::LoadCatalogText(R"(<R><Texture name="Old" src="a.png"/><Texture name="New" src="a.png"/></R>)");
    qrTexture* old = Texture("Old");
    ASSERT_NE(old, nullptr);
    Manager()->AddRef(old);
    Manager()->ReleaseRef(old);
    test::LogCapture log;
    d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_NE(Texture("New"), nullptr);
    EXPECT_TRUE(HasLine(log, "Deleting unused asset from video memory (texture.old)", qrDebug::kVerbose));
    EXPECT_EQ(Manager()->FindLoaded("Texture", "Old"), nullptr);
}

} // namespace
