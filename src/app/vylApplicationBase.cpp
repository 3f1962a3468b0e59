// The stage and camera containers and the window-to-stage conversion; leans on the engine's
// application, containers, the object-type registry and the trait registry.
#include "app/vylApplicationBase.h"

#include "scene/objects/qrContainer.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylMenu.h"
#include "widgets/vylSimpleVideo.h"
#include "widgets/vylSliderBase.h"
#include "widgets/vylTraitRegistry.h"

vylApplicationBase::vylApplicationBase() {
    qrObjectTypeRegistry::Registry& types = qrObjectTypeRegistry::Instance();
    types.Register("Menu", &vylMenu::Create, false);
    // Over the engine's classes of the same names.
    types.Register("Slider", &qrObjectTypeRegistry::Registry::CreateDefault<vylSliderBase>, true);
    types.Register("Video", &qrObjectTypeRegistry::Registry::CreateDefault<vylSimpleVideo>, true);
    RegisterTransformTraits();
}

vylApplicationBase::~vylApplicationBase() {
    delete sceneRoot_;
    sceneRoot_ = nullptr;
    camera_ = nullptr;
}

vylApplicationBase* vylApplicationBase::GetCurrent() {
    return dynamic_cast<vylApplicationBase*>(qrApplication::GetCurrent());
}

bool vylApplicationBase::OnInit() {
    if (!sceneRoot_) {
        sceneRoot_ = new qrContainer("Scene root");
        camera_ = sceneRoot_->AddChild(new qrContainer("Camera"));
        // The application keeps both for as long as it runs; a script that reaches them (from
        // any object, through its parents) never takes them away.
        sceneRoot_->SetPinned(true);
        camera_->SetPinned(true);
    }
    return true;
}

void vylApplicationBase::OnUpdate(float dt) {
    (void)dt;
    if (!sceneRoot_) return;
    const qrVector2& size = sceneRoot_->GetSize();
    const float scale = sceneRoot_->GetScale();
    sceneRoot_->SetPositionXY(-size.x * scale / 2.0f + viewOffset_.x,
                              -size.y * scale / 2.0f + viewOffset_.y - 0.5f);
}

void vylApplicationBase::OnRender() {
    RenderBackground();
    if (sceneRoot_) sceneRoot_->Render();
    RenderOverlay();
}

void vylApplicationBase::OnDeviceReset(IDirect3DDevice9* device) {
    (void)device;
    if (sceneRoot_) sceneRoot_->OnDeviceReset();
}

float vylApplicationBase::GetStageScale() const {
    return sceneRoot_ ? sceneRoot_->GetScale() : 1.0f;
}

qrVector2 vylApplicationBase::WindowToScene(int x, int y) const {
    if (!sceneRoot_)
        return qrVector2{static_cast<float>(x) - viewOffset_.x, static_cast<float>(y) - viewOffset_.y};
    const float inverse = 1.0f / sceneRoot_->GetScale();
    const qrVector2& size = sceneRoot_->GetSize();
    return qrVector2{(static_cast<float>(x) - viewOffset_.x) * inverse + size.x / 2.0f,
                     (static_cast<float>(y) - viewOffset_.y) * inverse + size.y / 2.0f};
}

void vylApplicationBase::ResetCamera() {
    if (!camera_) return;
    camera_->ClearModifiers(true);
    const qrVector2& size = sceneRoot_->GetSize();
    camera_->SetPositionXY(size.x / 2.0f, size.y / 2.0f);
    camera_->SetScale(1.0f);
    camera_->SetRotation(0.0f);
}
