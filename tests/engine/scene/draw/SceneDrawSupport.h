// The fixture of the scene drawing tests: an offscreen device of kSize x kSize pixels drawn in
// scene coordinates from the top left corner over a grey background, textures made from
// pixel lists and registered as assets by name, objects built from XML, and colour checks at
// points of the read-back picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../render/Canvas.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "render/qrStencilMaskStack.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"

namespace scenedraw {

constexpr int kSize = 64;
constexpr std::uint32_t kGrey = 0xFFC8C8C8u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kClear = 0x00000000u;

struct Probe {
    int x, y;
    std::uint32_t colour;
};

// An object's element and what it shows at some points.
struct DrawCase {
    std::string xml;
    std::vector<Probe> probes;
};

class SceneDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qrObjectTypeRegistry::IsRegistered("Image")) RegisterEngineObjectTypes();
    }
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        Begin();
    }
    void TearDown() override {
        if (d3d) d3d->EndScene();
        qrAssetManager::Destroy();
        qrStencilMaskStack::Destroy();
    }

    // A scene in scene coordinates over the grey background (again after a device reset).
    void Begin() {
        d3d = device.Device();
        test::SetCanvasProjection(d3d, kSize, kSize);
        qrMatrix world;
        D3DXMatrixTranslation(&world, -kSize / 2.0f - 0.5f, -kSize / 2.0f - 0.5f, 0.0f);
        d3d->SetTransform(D3DTS_WORLD, &world);
        d3d->BeginScene();
        Clear();
    }

    void Clear() {
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kGrey, 1.0f, 0);
    }
    test::Pixels Read() { return test::ReadRenderTarget(d3d); }

    // A texture asset named `name` holding `argb` (width x height, rows top first).
    qrTexture* AddTexture(const std::string& name, unsigned width, unsigned height,
                          const std::vector<std::uint32_t>& argb) {
        const std::string png = test::EncodePng(width, height, argb);
        auto* texture = new qrTexture(name);
        EXPECT_TRUE(texture->LoadFromMemory(png.data(), static_cast<int>(png.size())));
        qrAssetManager::Instance()->AddLoaded(name, texture);
        return texture;
    }
    qrTexture* AddSolid(const std::string& name, std::uint32_t argb) {
        return AddTexture(name, 4, 4, std::vector<std::uint32_t>(16, argb));
    }
    // 4 x 4 texels: red, green over blue, yellow, each a 2 x 2 block.
    qrTexture* AddQuadrants(const std::string& name) {
        const std::uint32_t R = kRed, G = kGreen, B = kBlue, Y = kYellow;
        return AddTexture(name, 4, 4, {R, R, G, G, R, R, G, G, B, B, Y, Y, B, B, Y, Y});
    }

    // An object made by its element's name and loaded from `text`.
    std::unique_ptr<qrObject> Make(const std::string& text) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse(text)) << xml.GetError();
        std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(xml.GetName()));
        EXPECT_NE(object, nullptr) << xml.GetName();
        if (object) {
            EXPECT_TRUE(object->Load(&xml)) << text;
        }
        return object;
    }

    void ExpectColours(const std::vector<Probe>& probes, int tolerance = 2) {
        const test::Pixels pixels = Read();
        for (const Probe& probe : probes) {
            const std::uint32_t drawn =
                pixels.At(static_cast<unsigned>(probe.x), static_cast<unsigned>(probe.y));
            EXPECT_TRUE(test::ColorNear(drawn, probe.colour, tolerance))
                << "at " << probe.x << "," << probe.y << ": " << test::ColorText(drawn) << " expected "
                << test::ColorText(probe.colour);
        }
    }

    // Each case's object drawn alone over the cleared background and checked at its points.
    void ExpectDrawn(const std::vector<DrawCase>& cases, int tolerance = 2) {
        for (const DrawCase& c : cases) {
            SCOPED_TRACE(c.xml);
            Clear();
            auto object = Make(c.xml);
            if (object) object->Render();
            ExpectColours(c.probes, tolerance);
        }
    }

    test::ScopedWorkDir dir;
    test::ScopedDevice device{kSize, kSize};
    IDirect3DDevice9* d3d = nullptr;
};

} // namespace scenedraw
