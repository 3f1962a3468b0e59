// The meshes of the page turns, page flips and gradient wipes, read back from the vertex buffer
// at the times the geometry changes: positions, colours and texture coordinates, on a page
// whose texture is larger than the page (as where textures are rounded up to powers of two),
// without a captured page, and refilled after a device reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "assets/qrAssetManager.h"
#include "render/qrDXVertexBuffer.h"
#include "story/transitions/vylPTFlipPageBase.h"
#include "story/transitions/vylPTGradientColorBase.h"
#include "story/transitions/vylPTGradientCrossBase.h"
#include "story/transitions/vylPTTurnPageBase.h"

namespace {

constexpr float kW = 800.0f;
constexpr float kH = 600.0f;
constexpr float kTexture = 1024.0f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// A vertex as the tables give it: position, colour, texture coordinates in texels.
struct Expected {
    float x, y;
    D3DCOLOR color;
    float u, v;
};

// Opens SetPageSize of any mesh transition to the tests.
template <class Mesh>
class OnPage : public Mesh {
public:
    template <class... Args>
    explicit OnPage(Args... args) : Mesh(args...) {}
    // Restarted with the duration 1 and the colour, on an 800 x 600 page in a 1024 x 1024
    // texture, then advanced to `t`.
    void StartAt(float t, const qrColor& color = qrColor(0, 0, 0, 1)) {
        this->SetDuration(1.0f);
        this->SetColor(color);
        this->SetPageSize(kW, kH, kTexture, kTexture);
        this->Restart();
        if (t > 0.0f) this->Update(t);
    }
    std::string GetTypeKey() const override { return "test"; }
    std::string GetDisplayName() const override { return "Test"; }
    using Mesh::SetPageSize;
};

std::vector<qrDeviceVertex> ReadBack(const vylMeshTransition& mesh) {
    std::vector<qrDeviceVertex> out;
    qrDXVertexBuffer* buffer = mesh.GetVertexBuffer();
    if (!buffer) return out;
    qrDeviceVertex* v = nullptr;
    const unsigned count = buffer->Lock(&v);
    out.assign(v, v + count);
    if (count) buffer->Unlock();
    return out;
}

void ExpectMesh(const vylMeshTransition& mesh, const std::vector<Expected>& expected,
                const std::string& what) {
    const std::vector<qrDeviceVertex> actual = ReadBack(mesh);
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const qrDeviceVertex& a = actual[i];
        EXPECT_NEAR(a.x, e.x, 0.01f) << what << " vertex " << i;
        EXPECT_NEAR(a.y, e.y, 0.01f) << what << " vertex " << i;
        EXPECT_EQ(a.z, 0.0f) << what << " vertex " << i;
        EXPECT_EQ(a.color, e.color) << what << " vertex " << i << ": " << test::ColorText(a.color);
        EXPECT_NEAR(a.u, e.u / kTexture, 1e-5f) << what << " vertex " << i;
        EXPECT_NEAR(a.v, e.v / kTexture, 1e-5f) << what << " vertex " << i;
    }
}

// A vertex whose texture coordinates are its position.
Expected At(float x, float y, D3DCOLOR color) {
    return Expected{x, y, color, x, y};
}

D3DCOLOR Grey(int b) {
    return 0xFF000000u + static_cast<D3DCOLOR>(b) * 0x010101u;
}

class MeshTransitionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Ok()); }
    void TearDown() override { qrAssetManager::Destroy(); }

    test::ScopedDevice device{800, 600};
};

TEST_F(MeshTransitionTest, TurnsLayTheLeafFromTheFarEdgeOverTheNearHalf) {
    // s = 0.5 exactly at t = 1/3; the float below it turns s just under 0.5.
    const float third = 1.0f / 3.0f;
    const float belowHalfTurn = std::nextafter(third, 0.0f);
    auto rise = [](float t) { return 0.05f * kH * std::sin(std::sin(t * 3.14159265f / 2.0f) * 3.14159265f); };
    struct Case {
        bool right;
        float t;
        std::vector<Expected> mesh;
    };
    const float cb = rise(belowHalfTurn), ch = rise(third);
    const Case cases[] = {
        // At the start the leaf spans the far half and shows it: the whole page is seen.
        {true,
         0.0f,
         {At(0, kH, kWhite),
          At(0, 0, kWhite),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          {kW, kH, kWhite, kW, kH},
          {kW, 0, kWhite, kW, 0}}},
        {false,
         0.0f,
         {At(kW, kH, kWhite),
          At(kW, 0, kWhite),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          {0, kH, kWhite, 0, kH},
          {0, 0, kWhite, 0, 0}}},
        // Just before upright: squeezed to the spine, still the far edge of the outgoing page.
        {true,
         belowHalfTurn,
         {At(0, kH, kWhite),
          At(0, 0, kWhite),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          {400, kH - cb, kWhite, kW, kH},
          {400, -cb, kWhite, kW, 0}}},
        {false,
         belowHalfTurn,
         {At(kW, kH, kWhite),
          At(kW, 0, kWhite),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          {400, kH - ch, kWhite, 0, kH},
          {400, -ch, kWhite, 0, 0}}},
        // Upright: the incoming page's coordinates, the leaf's spine lit again.
        {true,
         third,
         {At(0, kH, kWhite),
          At(0, 0, kWhite),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          {400, kH - ch, kWhite, 0, kH},
          {400, -ch, kWhite, 0, 0}}},
        {false,
         third,
         {At(kW, kH, kWhite),
          At(kW, 0, kWhite),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          At(400, 0, Grey(127)),
          At(400, kH, Grey(127)),
          {400, kH - ch, kWhite, kW, kH},
          {400, -ch, kWhite, kW, 0}}},
        // The end: the leaf lies flat over the near half.
        {true,
         1.0f,
         {At(0, kH, kWhite),
          At(0, 0, kWhite),
          At(400, 0, Grey(0)),
          At(400, kH, Grey(0)),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          {0, kH, kWhite, 0, kH},
          {0, 0, kWhite, 0, 0}}},
        {false,
         1.0f,
         {At(kW, kH, kWhite),
          At(kW, 0, kWhite),
          At(400, 0, Grey(0)),
          At(400, kH, Grey(0)),
          At(400, 0, kWhite),
          At(400, kH, kWhite),
          {kW, kH, kWhite, kW, kH},
          {kW, 0, kWhite, kW, 0}}},
    };
    for (const Case& c : cases) {
        OnPage<vylPTTurnPageBase> turn(c.right);
        turn.StartAt(c.t);
        ExpectMesh(turn, c.mesh,
                   std::string(c.right ? "turn-right" : "turn-left") + " at " + std::to_string(c.t));
        EXPECT_EQ(turn.GetTurn() >= 0.5f, c.t >= third);
    }
}

TEST_F(MeshTransitionTest, FlipsFoldTheTopCornerAlongALineThatSweepsTwoPageWidths) {
    const D3DCOLOR fold = 0xFF808080u;
    struct Case {
        bool topLeft;
        float t;
        std::vector<Expected> mesh;
    };
    const Case cases[] = {
        // Nothing folded yet: the fold line passes through the corner.
        {false,
         0.0f,
         {At(0, 0, kWhite),
          At(kW, 0, kWhite),
          At(0, kH, kWhite),
          At(kW, -60, kWhite),
          At(kW, kH, kWhite),
          At(kW, 0, kWhite),
          At(kW, 0, fold),
          At(kW, 0, fold),
          {kW, -60, kWhite, kW, 0}}},
        // Half way the fold line reaches the opposite top corner; the flap's tip shows the corner.
        {false,
         0.5f,
         {At(0, 0, kWhite),
          At(0, 0, kWhite),
          At(0, kH, kWhite),
          At(0, 740, kWhite),
          At(kW, kH, kWhite),
          At(kW, kW, kWhite),
          At(kW, kW, fold),
          At(0, 0, fold),
          {0, 740, kWhite, kW, 0}}},
        {true,
         0.0f,
         {At(kW, 0, kWhite),
          At(0, 0, kWhite),
          At(kW, kH, kWhite),
          At(0, -60, kWhite),
          At(0, kH, kWhite),
          At(0, 0, kWhite),
          At(0, 0, fold),
          At(0, 0, fold),
          {0, -60, kWhite, 0, 0}}},
        {true,
         0.5f,
         {At(kW, 0, kWhite),
          At(kW, 0, kWhite),
          At(kW, kH, kWhite),
          At(kW, 740, kWhite),
          At(0, kH, kWhite),
          At(0, kW, kWhite),
          At(0, kW, fold),
          At(kW, 0, fold),
          {kW, 740, kWhite, 0, 0}}},
    };
    for (const Case& c : cases) {
        OnPage<vylPTFlipPageBase> flip(c.topLeft);
        flip.StartAt(c.t);
        ExpectMesh(flip, c.mesh,
                   std::string(c.topLeft ? "flip-right" : "flip") + " at " + std::to_string(c.t));
    }
}

TEST_F(MeshTransitionTest, GradientCrossfadesSweepASoftBandOverTheOutgoingPage) {
    const D3DCOLOR t = 0x00FFFFFFu; // the band's trailing edge: the outgoing page faded out
    const D3DCOLOR o = kWhite;
    struct Case {
        vylGradientDirection direction;
        float time;
        std::vector<Expected> mesh;
    };
    const Case cases[] = {
        // South: the band's leading edge at 1.5 H x t, the trailing edge H / 2 above it.
        {kGradientS,
         0.0f,
         {At(0, -300, t), At(kW, -300, t), At(0, 0, o), At(kW, 0, o), At(0, kH, o), At(kW, kH, o)}},
        {kGradientS,
         0.25f,
         {At(0, -75, t), At(kW, -75, t), At(0, 225, o), At(kW, 225, o), At(0, kH, o), At(kW, kH, o)}},
        {kGradientS,
         0.75f,
         {At(0, 375, t), At(kW, 375, t), At(0, 675, o), At(kW, 675, o), At(0, kH, o), At(kW, kH, o)}},
        {kGradientS,
         1.0f,
         {At(0, 600, t), At(kW, 600, t), At(0, 900, o), At(kW, 900, o), At(0, kH, o), At(kW, kH, o)}},
        // East: the same across the width.
        {kGradientE,
         0.25f,
         {At(-100, kH, t), At(-100, 0, t), At(300, kH, o), At(300, 0, o), At(kW, kH, o), At(kW, 0, o)}},
        // North-east: 2.5 widths along x, the edges slanted by one width.
        {kGradientNE,
         0.5f,
         {At(600, kH, t), At(-200, 0, t), At(1000, kH, o), At(200, 0, o), At(1600, kH, o), At(1600, 0, o)}},
    };
    for (const Case& c : cases) {
        OnPage<vylPTGradientCrossBase> wipe(c.direction);
        wipe.StartAt(c.time);
        ExpectMesh(wipe, c.mesh,
                   "direction " + std::to_string(c.direction) + " at " + std::to_string(c.time));
    }
}

TEST_F(MeshTransitionTest, GradientColourFadesCoverThePageByHalfTimeAndUncoverItByTheEnd) {
    const qrColor red(1.0f, 0.0f, 0.0f, 1.0f);
    const D3DCOLOR a = 0xFFFF0000u, b = 0x00FF0000u;
    struct Case {
        float time;
        std::vector<Expected> mesh;
    };
    // West: the band moves leftward; the colour comes in from the right, then leaves leftward.
    const Case cases[] = {
        {0.0f, {At(800, kH, b), At(800, 0, b), At(1200, kH, a), At(1200, 0, a), At(kW, kH, a), At(kW, 0, a)}},
        {0.25f, {At(200, kH, b), At(200, 0, b), At(600, kH, a), At(600, 0, a), At(kW, kH, a), At(kW, 0, a)}},
        // Half time: covered whole, and the second sweep starts with the page still covered.
        {0.5f, {At(0, kH, a), At(0, 0, a), At(800, kH, a), At(800, 0, a), At(1200, kH, b), At(1200, 0, b)}},
        {0.75f, {At(0, kH, a), At(0, 0, a), At(200, kH, a), At(200, 0, a), At(600, kH, b), At(600, 0, b)}},
        {1.0f, {At(0, kH, a), At(0, 0, a), At(-400, kH, a), At(-400, 0, a), At(0, kH, b), At(0, 0, b)}},
    };
    for (const Case& c : cases) {
        OnPage<vylPTGradientColorBase> fade(kGradientW);
        fade.StartAt(c.time, red);
        ExpectMesh(fade, c.mesh, "gradcolor-w at " + std::to_string(c.time));
    }
}

TEST_F(MeshTransitionTest, WithoutACapturedPageEveryVertexStaysAtTheOrigin) {
    OnPage<vylPTTurnPageBase> turn(true);
    turn.SetDuration(1.0f);
    turn.Restart();
    turn.CaptureFirstPage(nullptr);
    turn.Update(0.4f);
    for (const qrDeviceVertex& v : ReadBack(turn)) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }
    EXPECT_EQ(ReadBack(turn).size(), 8u);
}

TEST_F(MeshTransitionTest, ADeviceResetRefillsTheMesh) {
    OnPage<vylPTFlipPageBase> flip(false);
    flip.StartAt(0.5f);
    const std::vector<qrDeviceVertex> before = ReadBack(flip);
    qrDXVertexBuffer* buffer = flip.GetVertexBuffer();
    buffer->OnDeviceLost();
    buffer->OnDeviceReset();
    const std::vector<qrDeviceVertex> after = ReadBack(flip);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
        EXPECT_EQ(after[i].u, before[i].u) << i;
    }
}

} // namespace
