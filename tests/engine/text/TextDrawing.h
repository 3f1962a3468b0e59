// Shared by the text tests that draw: a device of its own in a scratch folder with the engine's
// asset types, a projection in window pixels (top-left origin, the half-pixel offset included,
// so a quad from x to x + w covers pixels x .. x + w - 1), and a small bitmap font asset made
// on the spot (a page picture written as PNG plus its catalog).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetSceneHooks.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrXML.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDirectXDevice.h"

namespace test {

// A page picture of 64 x 32: a red 6 x 8 cell at (0, 0) for "A", a green one at (8, 0)
// for "B". The font "Tiny" (line height 10) has A and B on that page (B kerned after A by
// -2) and C on a second page whose texture does not exist.
inline void MakeTinyFontAsset() {
    std::vector<std::uint32_t> page(64 * 32, 0x00000000);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) {
            page[y * 64 + x] = 0xFFFF0000;
            page[y * 64 + 8 + x] = 0xFF00FF00;
        }
    WriteFile("tiny_0.png", EncodePng(64, 32, page));
    qrXML cursor;
    ASSERT_TRUE(cursor.Parse(R"(<R>
        <Texture name="tiny_0" source="tiny_0.png"/>
        <Font name="Tiny">
            <common lineHeight="10" base="8" scaleW="64" scaleH="32"/>
            <pages><page id="0" texture="tiny_0"/><page id="1" texture="tiny_missing"/></pages>
            <chars>
                <char id="65" x="0" y="0" width="6" height="8" xoffset="1" yoffset="1" xadvance="8" page="0"/>
                <char id="66" x="8" y="0" width="6" height="8" xoffset="1" yoffset="1" xadvance="8" page="0"/>
                <char id="67" x="16" y="0" width="6" height="8" xoffset="1" yoffset="1" xadvance="8" page="1"/>
            </chars>
            <kernings><kerning first="65" second="66" amount="-2"/></kernings>
        </Font></R>)"));
    qrAssetManager::Instance()->LoadCatalog(cursor, "", true, 0, 0);
}

class TextDrawingFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 96;

    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        RegisterEngineAssetTypes();
        Device()->BeginScene();
    }
    void TearDown() override {
        if (device_.Ok()) Device()->EndScene();
        qrAssetManager::Destroy();
        AssetSceneHooks() = qrAssetSceneHooks{};
    }

    IDirect3DDevice9* Device() const { return device_.Device(); }

    // Clears to black and makes world coordinates window pixels from (x, y).
    void BeginPixels(float x = 0.0f, float y = 0.0f) {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        D3DXMATRIX projection;
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, float(kWidth), float(kHeight), 0.0f, 0.0f, 1.0f);
        Device()->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        Device()->SetTransform(D3DTS_VIEW, &identity);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, x - 0.5f, y - 0.5f, 0.0f);
        Device()->SetTransform(D3DTS_WORLD, &world);
        Device()->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    Pixels Read() const { return ReadRenderTarget(Device()); }

    void MakeTinyFont() { MakeTinyFontAsset(); }

    ScopedWorkDir dir_;
    ScopedDevice device_{kWidth, kHeight};
};

} // namespace test
