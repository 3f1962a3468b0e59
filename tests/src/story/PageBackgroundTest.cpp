// Page backgrounds: the page attributes they read and write, their texture use counts, the
// property sheet, and the default and custom fills drawn offscreen and read back; with the
// choice-list property they use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/render/Canvas.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylPageBackground.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicScriptProvider.h"

namespace {

qrXML Element(const std::string& text) {
    qrXML xml;
    EXPECT_TRUE(xml.Parse(text)) << xml.GetError();
    return xml;
}

qrXML Saved(const vylPageBackground& background) {
    qrXML xml("Page");
    background.Save(&xml);
    return xml;
}

// A property by label, in any section.
qrProperty* Find(const qrPropertySheet& sheet, const std::string& label) {
    for (const qrPropertySection& section : sheet.GetSections())
        for (const auto& property : section.properties)
            if (property->GetLabel() == label) return property.get();
    return nullptr;
}

class PageBackgroundTest : public ::testing::Test {
protected:
    void TearDown() override { qrAssetManager::Destroy(); }
    // A texture asset known to the asset manager, without a picture.
    qrTexture* AddTexture(const std::string& name) {
        auto* texture = new qrTexture(name);
        qrAssetManager::Instance()->AddLoaded(name, texture);
        return texture;
    }
    test::ScopedWorkDir dir;
};

TEST_F(PageBackgroundTest, PageAttributesMakeItCustomAndOnlyACustomOneIsWritten) {
    vylPageBackground background;
    EXPECT_FALSE(background.IsCustom());
    EXPECT_EQ(background.GetColor(), qrColor(32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1.0f));

    // Only "background": custom, the colour it had before (opaque black when new).
    qrXML only = Element(R"(<Page background="sky"/>)");
    background.Load(&only);
    EXPECT_TRUE(background.IsCustom());
    EXPECT_EQ(background.GetColor(), qrColor(0, 0, 0, 1));
    EXPECT_EQ(background.GetTextureName(), "sky");
    EXPECT_EQ(background.GetTexture(), nullptr); // not resolved while loading
    qrXML saved = Saved(background);
    EXPECT_EQ(saved.ReadString("color", ""), "#000000");
    EXPECT_EQ(saved.ReadString("background", ""), "sky");

    // A colour that cannot be read is transparent black.
    qrXML bad = Element(R"(<Page color="nonsense"/>)");
    background.Load(&bad);
    EXPECT_EQ(background.GetColor(), qrColor(0, 0, 0, 0));
    EXPECT_EQ(background.GetTextureName(), "");

    // Neither attribute: the default fill, and nothing is written though a colour was set.
    qrXML none = Element(R"(<Page/>)");
    background.Load(&none);
    EXPECT_FALSE(background.IsCustom());
    saved = Saved(background);
    EXPECT_FALSE(saved.HasAttribute("color"));
    EXPECT_FALSE(saved.HasAttribute("background"));
}

TEST_F(PageBackgroundTest, TexturesAreCountedPerCopyAndNullClearsTheName) {
    qrTexture* sky = AddTexture("sky");
    qrAssetManager* assets = qrAssetManager::Instance();
    {
        vylPageBackground background;
        qrXML xml = Element(R"(<Page color="#102030" background="sky"/>)");
        background.Load(&xml);
        background.ResolveTexture();
        EXPECT_EQ(background.GetTexture(), sky);
        EXPECT_EQ(assets->GetUseCount(sky), 1);
        {
            vylPageBackground copy(background);
            EXPECT_EQ(copy.GetTexture(), sky);
            EXPECT_EQ(assets->GetUseCount(sky), 2);
            vylPageBackground other;
            copy.Assign(other);
            EXPECT_EQ(copy.GetTexture(), nullptr);
            EXPECT_EQ(assets->GetUseCount(sky), 1);
            copy.Assign(background);
        }
        EXPECT_EQ(assets->GetUseCount(sky), 1);

        // Without resolve the use is given back until the next resolve.
        background.SetImage("missing", false);
        EXPECT_EQ(assets->GetUseCount(sky), 0);
        background.ResolveTexture(); // no such asset: the colour alone
        EXPECT_EQ(background.GetTexture(), nullptr);
        EXPECT_EQ(background.GetTextureName(), "missing");

        background.SetImage("null", true);
        EXPECT_EQ(background.GetTextureName(), "");
        EXPECT_FALSE(Saved(background).HasAttribute("background"));
        background.SetImage("sky", true);
    }
    EXPECT_EQ(assets->GetUseCount(sky), 0);
}

TEST_F(PageBackgroundTest, PropertySheetShowsTheColourAndPictureOnlyWhenCustom) {
    qrTexture* sky = AddTexture("sky");
    vylPageBackground background;
    {
        qrPropertySheet sheet;
        background.BuildPropertySheet(&sheet);
        ASSERT_NE(Find(sheet, "Custom background"), nullptr);
        EXPECT_EQ(Find(sheet, "Background image"), nullptr);
    }
    background.SetCustom(true);
    qrPropertySheet sheet;
    background.BuildPropertySheet(&sheet);
    ASSERT_NE(Find(sheet, "Background color"), nullptr);
    qrProperty* image = Find(sheet, "Background image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), kPropertyDynamic);

    // A chosen picture is resolved at once, except while the stage writes into the sheet.
    sheet.SetSuppressNotifications(true);
    image->SetString("sky");
    EXPECT_EQ(background.GetTextureName(), "sky");
    EXPECT_EQ(background.GetTexture(), nullptr);
    sheet.SetSuppressNotifications(false);
    image->SetString("sky");
    EXPECT_EQ(background.GetTexture(), sky);
}

// Counts its own deletions.
class CountingProvider : public vylPropDynamicProviderBase {
public:
    explicit CountingProvider(int* deleted) : vylPropDynamicProviderBase(kList), deleted_(deleted) {}
    ~CountingProvider() override { ++*deleted_; }
    void Populate() override {}

private:
    int* deleted_;
};

TEST(PropDynamic, ClonesShareTheProviderWhichGoesOnceWithTheLast) {
    int deleted = 0;
    std::string field = "first";
    qrPropertySheet sheet;
    vylPropDynamic* property =
        vylPropDynamic::AddTo(&sheet, "Handler", &field, std::make_unique<CountingProvider>(&deleted));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetString(), "first");
    std::unique_ptr<qrProperty> clone = property->Clone();
    auto* dynamic = dynamic_cast<vylPropDynamic*>(clone.get());
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->GetProvider(), property->GetProvider());
    clone->SetString("second"); // the clone writes the same field
    EXPECT_EQ(field, "second");
    sheet.RemoveProperty(property, true);
    EXPECT_EQ(deleted, 0);
    clone.reset();
    EXPECT_EQ(deleted, 1);
}

TEST(PropDynamic, ScriptChoicesNeedAnEngineAndNameHandlersAsScripts) {
    vylPropDynamicScriptProvider provider(8);
    provider.Populate();
    EXPECT_TRUE(provider.GetChoices().empty()); // not even "(None)"
    EXPECT_TRUE(provider.HasValueText());
    EXPECT_EQ(provider.ValueText("(None)"), "");
    EXPECT_EQ(provider.ValueText("Door"), "script");
    EXPECT_EQ(provider.Kind(), vylPropDynamicProviderBase::kList);
}

// The fills drawn on a 256 x 256 device, stage coordinates from the top left.
class PageBackgroundDrawTest : public PageBackgroundTest {
protected:
    static constexpr int kSize = 256;
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        test::SetCanvasProjection(d3d, kSize, kSize);
        D3DXMatrixTranslation(&stage, -kSize / 2.0f - 0.5f, -kSize / 2.0f - 0.5f, 0.0f);
        d3d->BeginScene();
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
    }
    void TearDown() override {
        d3d->EndScene();
        PageBackgroundTest::TearDown();
    }
    void Expect(const test::Pixels& pixels, int x, int y, std::uint32_t colour) {
        const std::uint32_t drawn = pixels.At(static_cast<unsigned>(x), static_cast<unsigned>(y));
        EXPECT_TRUE(test::ColorNear(drawn, colour, 2))
            << "at " << x << "," << y << ": " << test::ColorText(drawn) << " expected "
            << test::ColorText(colour);
    }
    test::ScopedDevice device{kSize, kSize};
    IDirect3DDevice9* d3d = nullptr;
    qrMatrix stage;
};

TEST_F(PageBackgroundDrawTest, TheDefaultFillHasALighterBandAlongTheBottom) {
    vylPageBackground background;
    background.Draw(qrVector2{kSize, kSize}, &stage);
    const test::Pixels pixels = test::ReadRenderTarget(d3d);
    Expect(pixels, 0, 0, 0xFF202020u);
    Expect(pixels, 200, kSize - 151, 0xFF202020u); // above the band
    // The band runs from 32 at its top (y 106) to 64 at the bottom edge (y 256).
    Expect(pixels, 10, kSize - 150, 0xFF202020u);
    Expect(pixels, 128, kSize - 75, 0xFF303030u);
    Expect(pixels, 250, kSize - 1, 0xFF404040u);
}

TEST_F(PageBackgroundDrawTest, ACustomFillShowsItsColourCoveredByTheWholePicture) {
    const std::string png = test::EncodePng(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u});
    auto* quad = new qrTexture("quad");
    ASSERT_TRUE(quad->LoadFromMemory(png.data(), static_cast<int>(png.size())));
    qrAssetManager::Instance()->AddLoaded("quad", quad);

    vylPageBackground background;
    qrXML colourOnly = Element(R"(<Page color="#3366CC"/>)");
    background.Load(&colourOnly);
    background.Draw(qrVector2{kSize, kSize}, &stage);
    test::Pixels pixels = test::ReadRenderTarget(d3d);
    Expect(pixels, 5, 5, 0xFF3366CCu);
    Expect(pixels, 250, 250, 0xFF3366CCu); // no band on a custom background

    // The picture stretched over the stage; only half of it: the rest keeps the clear colour.
    qrXML withPicture = Element(R"(<Page color="#3366CC" background="quad"/>)");
    background.Load(&withPicture);
    background.ResolveTexture();
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
    background.Draw(qrVector2{kSize / 2, kSize / 2}, &stage);
    pixels = test::ReadRenderTarget(d3d);
    Expect(pixels, 10, 10, 0xFFFF0000u);
    Expect(pixels, 118, 10, 0xFF00FF00u);
    Expect(pixels, 10, 118, 0xFF0000FFu);
    Expect(pixels, 118, 118, 0xFFFFFF00u);
    Expect(pixels, 200, 200, 0xFFFF00FFu);

    // Without a transform the stage stands where the view puts it.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
    d3d->SetTransform(D3DTS_VIEW, &stage);
    background.Draw(qrVector2{kSize / 2, kSize / 2}, nullptr);
    qrMatrix identity;
    D3DXMatrixIdentity(&identity);
    d3d->SetTransform(D3DTS_VIEW, &identity);
    pixels = test::ReadRenderTarget(d3d);
    Expect(pixels, 118, 118, 0xFFFFFF00u);
    Expect(pixels, 200, 200, 0xFFFF00FFu);
}

} // namespace
