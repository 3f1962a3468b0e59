// The camera actions on the story application's camera container (canvas 800 x 600, pivot at
// the centre): where a view puts the container (against the transform it must undo), moves
// of one layer, the missing zoom, resets at once and eased, the exact end after long frames,
// and scene shakes that leave the camera's place alone and give its pivot back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActTransformCamera.h"
#include "app/vylApplicationBase.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "story/vylChapter.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

namespace {

using Notes = std::vector<std::string>;

std::string Story(const std::string& actions) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Stage">
        <Gradient name="door" position="300,200" size="100,200"/></Layer>
        <Layer name="HUD"><Gradient name="coin" size="10,10"/></Layer></Scene>)" +
           actions + R"(<Action type="t-note" id="after"/><Action type="wait"/></Page>
        <Page name="Yard" uid="12"><Scene><Layer name="Stage"/></Scene></Page></Chapter></Story>)";
}

// Where a scene point lands on the canvas under a container with this position, pivot,
// uniform scale and rotation.
qrVector2 OnCanvas(const qrObject& container, const qrVector2& point) {
    const float dx = (point.x - container.GetPivot().x) * container.GetScale();
    const float dy = (point.y - container.GetPivot().y) * container.GetScale();
    const float c = std::cos(container.GetRotation()), s = std::sin(container.GetRotation());
    return {container.GetPosition().x + c * dx - s * dy, container.GetPosition().y + s * dx + c * dy};
}

class CameraActions : public test::StoryFixture {
protected:
    CameraActions() {
        EXPECT_TRUE(app.OnInit());
        app.GetSceneRoot()->SetSizeXY(800, 600);
        camera = app.GetCamera();
        camera->SetSizeXY(800, 600);
        camera->SetPivot(qrVector2{400, 300});
        camera->SetPosition(qrVector2{400, 300});
    }
    ~CameraActions() override { player->EndStory(); }
    void Play(const std::string& actions) {
        player->EndStory();
        Read(Story(actions));
        TakeNotes();
        player->StartStory(story.GetChapter(0)->GetPage(0));
        story.BuildCurrentStage(camera);
    }
    void OnPageEntered(vylPage*) override {
        app.ResetCamera();
        story.BuildCurrentStage(camera);
    }
    void Tick(float dt = 0.02f) {
        app.GetSceneRoot()->Update(dt * player->GetSpeed());
        player->Update(dt);
    }
    qrObject* Layer(const std::string& name) const {
        return story.GetCurrentScene()->GetLayer(name)->GetRoot();
    }
    void ExpectAtRest(const qrObject* object) const {
        EXPECT_EQ(object->GetPosition(), (qrVector2{400, 300}));
        EXPECT_FLOAT_EQ(object->GetScale(), 1.0f);
        EXPECT_FLOAT_EQ(object->GetRotation(), 0.0f);
    }

    vylApplicationBase app;
    qrObject* camera = nullptr;
};

TEST_F(CameraActions, AViewBringsThePannedPointToTheCentreZoomedAndTurned) {
    struct Case {
        const char* attributes;
        qrVector2 position;
        float scale, rotation;
    };
    const Case cases[] = {
        {R"(pan="100,0" zoom="1" rotation="0")", {300, 300}, 1.0f, 0.0f}, // the scene shifts left
        {R"(pan="0,0" zoom="2")", {400, 300}, 2.0f, 0.0f},
        {R"(pan="0,0" zoom="1" rotation="0.5")", {400, 300}, 1.0f, -0.5f},
        {R"(pan="0,0" rotation="0.5d")", {400, 300}, 0.001f, -0.5f}, // no zoom: the smallest; radians
        {R"(zoom="-3")", {400, 300}, 0.001f, 0.0f},
    };
    for (const Case& c : cases) {
        Play(std::string(R"(<Action type="camera" time="0" )") + c.attributes + "/>");
        Tick(0.0f);
        EXPECT_EQ(camera->GetPosition(), c.position) << c.attributes;
        EXPECT_FLOAT_EQ(camera->GetScale(), c.scale) << c.attributes;
        EXPECT_FLOAT_EQ(camera->GetRotation(), c.rotation) << c.attributes;
        EXPECT_EQ(TakeNotes(), Notes{"after"});
    }
    // All at once: the panned point lands on the centre, and a point beside it lands zoomed
    // and turned by the view's rotation.
    Play(R"(<Action type="camera" time="0" pan="120,-40" zoom="1.5" rotation="0.3"/>)");
    Tick(0.0f);
    const qrVector2 centre = OnCanvas(*camera, qrVector2{520, 260});
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    const qrVector2 right = OnCanvas(*camera, qrVector2{530, 260});
    EXPECT_NEAR(right.x - 400.0f, 15.0f * std::cos(-0.3f), 1e-3f);
    EXPECT_NEAR(right.y - 300.0f, 15.0f * std::sin(-0.3f), 1e-3f);
    const auto end = vylActTransformCamera::ComputeEndState({800, 600}, {120, -40}, 1.5f, 0.3f);
    EXPECT_EQ(camera->GetPosition(), end.position);
}

TEST_F(CameraActions, ALayerMovesAloneAndAnUnknownOneMovesTheWholeCamera) {
    Play(R"(<Action type="camera" time="0" pan="100,0" zoom="1" layer="HUD"/>)");
    Tick(0.0f);
    EXPECT_EQ(Layer("HUD")->GetPosition(), (qrVector2{300, 300}));
    EXPECT_EQ(Layer("Stage")->GetPosition(), (qrVector2{400, 300}));
    ExpectAtRest(camera);

    Play(R"(<Action type="camera" time="0" pan="100,0" zoom="1" layer="Nope"/>)");
    Tick(0.0f);
    EXPECT_EQ(camera->GetPosition(), (qrVector2{300, 300}));
    EXPECT_EQ(Layer("HUD")->GetPosition(), (qrVector2{400, 300}));
}

TEST_F(CameraActions, AWaitingMoveEndsExactlyOnItsEndStateWhateverTheFrames) {
    Play(
        R"(<Action type="camera" time="1" wait="true" smooth="true" pan="100,50" zoom="2" rotation="0.25"/>)");
    Tick(0.0f);
    Tick(0.3f);
    EXPECT_TRUE(TakeNotes().empty());
    // The held skip key speeds the runner up, not the scene: the action ends first and puts
    // the end state in place.
    KeyDown(308);
    Tick(0.3f);
    Tick(0.3f);
    KeyUp(308);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    const auto end = vylActTransformCamera::ComputeEndState({800, 600}, {100, 50}, 2.0f, 0.25f);
    EXPECT_EQ(camera->GetPosition(), end.position);
    EXPECT_FLOAT_EQ(camera->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(camera->GetRotation(), -0.25f);
}

TEST_F(CameraActions, ResetsAtOnceWithoutTimeAndEasedWithIt) {
    Play(R"(<Action type="camera" time="0" pan="100,0" zoom="2" rotation="1"/>)"
         R"(<Action type="reset-camera"/>)");
    Tick(0.0f);
    ExpectAtRest(camera);

    Play(R"(<Action type="camera" time="0" pan="100,0" zoom="3" rotation="1"/>)"
         R"(<Action type="reset-camera" time="2" smooth="true" wait="true"/>)");
    Tick(0.0f);
    Tick(0.5f);
    // A quarter of the time, eased: less than a quarter of the way back (0.5 - cos(pi/4)/2).
    const float eased = 0.5f - std::cos(0.25f * 3.14159265f) / 2.0f;
    EXPECT_NEAR(camera->GetScale(), 3.0f - 2.0f * eased, 1e-4f);
    Tick(1.0f);
    Tick(0.6f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    ExpectAtRest(camera);
}

TEST_F(CameraActions, SceneShakesKeepTheirAxesAndGiveThePivotBack) {
    Play(R"(<Action type="camera" time="0" pan="50,0" zoom="1"/>)"
         R"(<Action type="shake-scene" magnitude="30" time="0.5" mode="2" wait="true"/>)");
    Tick(0.0f);
    bool movedX = false, movedY = false;
    for (int i = 0; i < 10; ++i) {
        Tick(0.02f);
        movedX |= camera->GetPivot().x != 400.0f;
        movedY |= camera->GetPivot().y != 300.0f;
    }
    EXPECT_FALSE(movedX);
    EXPECT_TRUE(movedY);
    EXPECT_EQ(camera->GetPosition(), (qrVector2{350, 300})); // the move is left alone
    Tick(0.3f);
    Tick(0.3f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(camera->GetPivot(), (qrVector2{400, 300}));

    // A page change in the middle of a shake resets the camera, pivot included.
    Play(R"(<Action type="shake-scene" magnitude="30" time="5"/><Action type="goto" page-uid="12"/>)");
    Tick(0.0f);
    Tick(0.1f);
    EXPECT_EQ(camera->FindModifier(qrObjectModShake::kKey), nullptr);
    EXPECT_EQ(camera->GetPivot(), (qrVector2{400, 300}));
    ExpectAtRest(camera);
}

} // namespace
