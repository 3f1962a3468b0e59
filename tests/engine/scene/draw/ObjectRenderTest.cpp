// Scene objects drawn offscreen and read back: positions floored to whole pixels at every level
// of the tree, the drawing order of behind-parent children, invisible children skipped, the
// blending modes' effect on what lies beneath, and render states put back after every object.
#include <cstdint>
#include <memory>
#include <vector>

#include "SceneDrawSupport.h"
#include "assets/qrShape.h"
#include "scene/objects/qrContainer.h"

namespace scenedraw {
namespace {

// An object that draws its quad in its tint, and records the states it drew with.
class Quad : public qrObject {
public:
    // The geometry stays a unit quad; the size is applied as a transform while drawing and is
    // never written into the vertices.
    Quad(float x, float y, float w, float h, std::uint32_t argb) {
        geometry_.MakeUnitQuad();
        SetPositionXY(x, y);
        SetSizeXY(w, h);
        SetColor(qrColor(argb));
    }
    // Only the tint goes into the vertices, and they are marked dirty because their contents
    // changed. The corners are left alone.
    void UpdateGeometry() override {
        geometry_.SetColor(color_);
        geometry_.MarkDirty();
    }
    // The states are read here because Render puts them back before it returns, so a test looking
    // afterwards could not see what the quad was drawn with. The size transform wraps the draw
    // alone and has to be popped again, or it would stay on for whatever is drawn next.
    void DrawSelf() override {
        device_->GetRenderState(D3DRS_SRCBLEND, &drawnSource);
        device_->GetRenderState(D3DRS_DESTBLEND, &drawnDestination);
        device_->GetTextureStageState(0, D3DTSS_COLOROP, &drawnOperation);
        device_->GetSamplerState(0, D3DSAMP_MINFILTER, &drawnMinFilter);
        device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &drawnAddressU);
        PushSizeTransform();
        geometry_.Draw();
        PopSizeTransform();
    }
    // What the latest draw saw; all zero until the object has been drawn once.
    DWORD drawnSource = 0, drawnDestination = 0, drawnOperation = 0, drawnMinFilter = 0, drawnAddressU = 0;
};

class ObjectRenderTest : public SceneDrawTest {
protected:
    // A texture of one colour, owned by the test.
    qrTexture* SolidTexture(std::uint32_t argb) {
        // Encoded as a PNG and loaded from memory, so the texture comes through the normal loading
        // code without a file on disk.
        const std::string png = test::EncodePng(4, 4, std::vector<std::uint32_t>(16, argb));
        auto* texture = new qrTexture("solid");
        // An EXPECT and not an ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(texture->LoadFromMemory(png.data(), static_cast<int>(png.size())));
        textures.emplace_back(texture);
        return texture;
    }

    // Lives as long as the fixture, so the textures outlast the quads that are local to a test
    // body and still point at them.
    std::vector<std::unique_ptr<qrTexture>> textures;
};

TEST_F(ObjectRenderTest, PositionsAreFlooredAtEveryLevel) {
    Quad top(10.7f, 5.2f, 8, 4, kRed);
    top.Render();
    // The corner 10.7,5.2 is floored to 10,5, and 8 x 4 pixels from there end at 18,9. Both counts
    // matter: a full inside alone would also pass for a quad drawn too large, an empty outside
    // alone for one drawn too small.
    const test::RectCoverage alone = test::Coverage(Read(), kRed, 10, 5, 18, 9);
    EXPECT_EQ(alone.insideMatching, alone.insideTotal);
    EXPECT_EQ(alone.outsideMatching, 0);
    EXPECT_NEAR(top.GetWorldPosition().x, 10.7f, 1e-5f); // queries keep the exact value

    Clear();
    qrContainer parent;
    parent.SetPositionXY(20.5f, 30.9f);
    parent.AddChild(new Quad(1.7f, 1.7f, 5, 5, kBlue));
    parent.Render();
    // 20 + 1 and 30 + 1, not floor(22.2) and floor(32.6).
    const test::RectCoverage nested = test::Coverage(Read(), kBlue, 21, 31, 26, 36);
    EXPECT_EQ(nested.insideMatching, nested.insideTotal);
    EXPECT_EQ(nested.outsideMatching, 0);
}

// The children overlap so that a single pixel tells which of two was drawn later.
TEST_F(ObjectRenderTest, BehindParentChildrenDrawFirstInTheirListOrder) {
    Quad parent(0, 0, 8, 8, kRed);
    // Exactly as large as the parent, so its yellow would show at 1,1 if it were drawn after the
    // parent.
    auto* hidden = new Quad(0, 0, 8, 8, kYellow);
    hidden->SetBehindParent(true);
    auto* first = new Quad(10, 10, 10, 10, kGreen);
    first->SetBehindParent(true);
    // Shares the square from 15 to 20 with the green child before it; blue at 17,17 means that
    // this one was drawn later.
    auto* second = new Quad(15, 15, 10, 10, kBlue);
    second->SetBehindParent(true);
    auto* over = new Quad(4, 4, 2, 2, kGreen);
    auto* invisible = new Quad(30, 30, 5, 5, kYellow);
    invisible->SetVisible(false);
    parent.AddChild(hidden);
    parent.AddChild(first);
    parent.AddChild(over);
    parent.AddChild(second, true); // first among children, still after `first` behind the parent
    parent.AddChild(invisible);
    parent.Render();

    const test::Pixels pixels = Read();
    EXPECT_TRUE(test::ColorNear(pixels.At(1, 1), kRed)) << test::ColorText(pixels.At(1, 1));
    EXPECT_TRUE(test::ColorNear(pixels.At(4, 4), kGreen)); // a normal child covers the parent
    EXPECT_TRUE(test::ColorNear(pixels.At(12, 12), kGreen));
    EXPECT_TRUE(test::ColorNear(pixels.At(17, 17), kBlue));
    // Inside the invisible child's square of 30 to 35, so grey here means it was skipped.
    EXPECT_TRUE(test::ColorNear(pixels.At(32, 32), kGrey));
}

struct BlendCase {
    qrBlendingMode mode;
    std::uint32_t texture;
    std::uint32_t expected; // over grey 200
};

// The channels work out as 200 x 128 / 255 = 100 (0x64) for the multiplied green and 200 + 51 =
// 251 (0xFB) for the added ones. The tolerance of 3 absorbs the rounding of the blend.
TEST_F(ObjectRenderTest, BlendingModesAgainstWhatLiesBeneath) {
    const BlendCase cases[] = {
        {kBlendNormal, 0xFFFF8000u, 0xFFFF8000u},
        {kBlendMultiply, 0xFFFF8000u, 0xFFC86400u}, // 200 x (1, 0.5, 0)
        {kBlendAdditive, 0xFF333333u, 0xFFFBFBFBu}, // 200 + 51
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Multiply and additive results depend on what is already there, so each case has to start
        // from plain grey and not from the previous case's colour.
        Clear();
        // A white tint, which leaves the texture's colour as it is.
        Quad quad(4, 4, 8, 8, 0xFFFFFFFFu);
        quad.SetTexture(SolidTexture(c.texture));
        quad.SetBlending(c.mode);
        quad.Render();
        const std::uint32_t drawn = Read().At(6, 6);
        EXPECT_TRUE(test::ColorNear(drawn, c.expected, 3)) << test::ColorText(drawn);
        // Outside the quad, which ends at 12: the background is untouched.
        EXPECT_TRUE(test::ColorNear(Read().At(20, 20), kGrey));
    }
}

// The device is first given states of the test's own, then every combination of mode and filtering
// is drawn and the same values are expected afterwards. The quad's recorded states show that they
// really were changed in between.
TEST_F(ObjectRenderTest, RenderStatesArePutBackForEveryMode) {
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d3d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d3d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // The two address modes differ from each other and from the clamping used while drawing, so
    // neither a state left behind nor U and V mixed up would go unnoticed.
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    // The draw moves and scales through the world transform, so that has to come back as well.
    qrMatrix before;
    d3d->GetTransform(D3DTS_WORLD, &before);

    // Runs on to 3, the value without a mode of its own that is looked at again after the loop.
    for (int mode = 0; mode <= 3; ++mode) {
        for (bool pixelated : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (pixelated ? " pixelated" : ""));
            Quad quad(2, 2, 4, 4, kRed);
            quad.SetBlending(static_cast<qrBlendingMode>(mode));
            quad.SetPixelated(pixelated);
            quad.Render();
            // Compared with the object's own answers, so this checks that the getters and the
            // states set on the device agree, not which blend belongs to a mode.
            EXPECT_EQ(quad.drawnSource, quad.GetSourceBlend());
            EXPECT_EQ(quad.drawnDestination, quad.GetDestinationBlend());
            EXPECT_EQ(quad.drawnOperation, quad.GetColorOperation());
            EXPECT_EQ(quad.drawnMinFilter, static_cast<DWORD>(pixelated ? D3DTEXF_POINT : D3DTEXF_LINEAR));
            EXPECT_EQ(quad.drawnAddressU, static_cast<DWORD>(D3DTADDRESS_CLAMP));

            DWORD value = 0;
            d3d->GetRenderState(D3DRS_SRCBLEND, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
            d3d->GetRenderState(D3DRS_DESTBLEND, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ZERO));
            d3d->GetTextureStageState(0, D3DTSS_COLOROP, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG2));
            d3d->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
            d3d->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
            d3d->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
            d3d->GetSamplerState(0, D3DSAMP_ADDRESSV, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
            qrMatrix after;
            d3d->GetTransform(D3DTS_WORLD, &after);
            EXPECT_TRUE(after == before);
        }
    }
    // An unknown mode keeps its value and draws as Normal.
    Quad odd(0, 0, 1, 1, kRed);
    odd.SetBlending(static_cast<qrBlendingMode>(3));
    EXPECT_EQ(odd.GetBlending(), 3);
    EXPECT_EQ(odd.GetSourceBlend(), static_cast<DWORD>(D3DBLEND_SRCALPHA));
}

TEST_F(ObjectRenderTest, TextureBindingAndTheNullTexture) {
    Quad quad(0, 0, 4, 4, kRed);
    EXPECT_FALSE(quad.HasTexture());
    // The null texture counts as having none, although the pointer passed in need not be null.
    quad.SetTexture(qrAssetManager::GetNullTexture());
    EXPECT_FALSE(quad.HasTexture());
    qrTexture* texture = SolidTexture(kBlue);
    quad.SetTexture(texture);
    EXPECT_TRUE(quad.HasTexture());
    // Binding a texture to an object counts as a use, and line by line below the count follows the
    // binding: 1 while set, 0 once replaced by null.
    EXPECT_EQ(qrAssetManager::Instance()->GetUseCount(texture), 1);
    quad.Render();
    IDirect3DBaseTexture9* bound = nullptr;
    d3d->GetTexture(0, &bound);
    // Unlike the render states, the texture is still bound after Render. GetTexture adds a
    // reference to what it returns, which is why it is released once compared.
    EXPECT_EQ(bound, texture->GetD3DTexture());
    if (bound) bound->Release();

    quad.SetTexture(nullptr);
    EXPECT_EQ(qrAssetManager::Instance()->GetUseCount(texture), 0);
    quad.Render();
    // Drawing without a texture clears the stage, so the quad does not pick up the picture bound
    // by the draw before.
    d3d->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(ObjectRenderTest, ShapeReplacesTheQuad) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Shape name="corner" type="fan">
        <Point coord="0,0"/><Point coord="1,0"/><Point coord="0,1"/></Shape>)"));
    // Declared before the quad that uses it, so it is destroyed after it.
    qrShape corner;
    ASSERT_TRUE(corner.Load(&xml));
    Quad quad(0, 0, 32, 32, kRed);
    quad.SetShape(&corner);
    quad.Render();
    const test::Pixels pixels = Read();
    // The shape's unit coordinates are scaled by the size of 32, which puts the slanted edge where
    // x + y = 32. The sum is 8 at 4,4, inside the triangle, and 56 at 28,28, outside it but within
    // the quad.
    EXPECT_TRUE(test::ColorNear(pixels.At(4, 4), kRed));
    EXPECT_TRUE(test::ColorNear(pixels.At(28, 28), kGrey));

    quad.SetShape(nullptr); // the quad again
    Clear();
    quad.Invalidate();
    quad.Render();
    EXPECT_TRUE(test::ColorNear(Read().At(28, 28), kRed));
}

TEST_F(ObjectRenderTest, DeviceResetReachesTheWholeTree) {
    qrContainer parent;
    auto* child = new Quad(0, 0, 4, 4, kRed);
    parent.AddChild(child);
    // The fixture's scene is still open; it is ended before the reset, and Begin opens a new one
    // for the draw below.
    d3d->EndScene();
    ASSERT_TRUE(device.Owner()->Reset(false, 0, 0));
    // Called on the parent alone: the child's device and its red pixel show that the call was
    // passed down.
    parent.OnDeviceReset();
    EXPECT_EQ(child->GetDevice(), device.Owner()->GetDevice());
    Begin();
    parent.Render();
    EXPECT_TRUE(test::ColorNear(Read().At(1, 1), kRed));
}

} // namespace
} // namespace scenedraw
