// Camera moves of a page: the ordinary timed modifiers on the camera container (or a layer's
// container), which has the canvas size and its pivot at the canvas centre. Leans on the
// story application's camera, the current scene's layers and the project's canvas size.
#include "actions/vylActTransformCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/objects/qrContainer.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStage.h"
#include "story/vylStoryManager.h"

namespace {

// The view is turned into a position, scale and rotation of a container, which Execute reaches at
// once or through three modifiers and Finish sets exactly. In the editor the same view is drawn
// the other way round, as a frame placed at the pan and shrunk by the zoom. Dragging the frame
// writes pan, rotation and zoom through the setters, and the sheet callbacks push typed values
// back to the frame. Both directions use canvas_, so it is read again before each run and each
// preview. The smallest zoom also keeps the frame's 1 / zoom finite.
constexpr float kSmallestZoom = 0.001f;
// The "Target" choice that stands for the whole camera; no layer bears the name.
constexpr const char* kEntireScene = "(Entire scene)";

float ClampZoom(float zoom) {
    // Written so that a NaN zoom also becomes the smallest.
    return zoom >= kSmallestZoom ? zoom : kSmallestZoom;
}

} // namespace

vylActTransformCamera::EndState vylActTransformCamera::ComputeEndState(const qrVector2& canvas,
                                                                       const qrVector2& pan, float zoom,
                                                                       float rotation) {
    // The zoomed pan turned by -rotation: the pivot is the canvas centre, so the container
    // moves the other way to bring the panned point there.
    const float zx = zoom * pan.x;
    const float zy = zoom * pan.y;
    // With canvas 1920 x 1080, pan (100, 0), zoom 2 and no rotation, a is 200 and b is 0, so the
    // container goes to (760, 540) at scale 2. With a quarter turn a is 0 and b is -200, which
    // gives (960, 740) and a rotation of minus a quarter turn.
    const float a = std::cos(rotation) * zx + std::sin(rotation) * zy;
    const float b = std::cos(rotation) * zy - std::sin(rotation) * zx;
    return {{canvas.x / 2.0f - a, canvas.y / 2.0f - b}, ClampZoom(zoom), -rotation};
}

qrObject* vylActTransformCamera::FindCameraTarget(const std::string& layer) {
    if (!layer.empty()) {
        const vylStoryManager* story = vylStoryManager::Current();
        const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
        const vylSceneLayer* found = scene ? scene->GetLayer(layer) : nullptr;
        // A layer that is missing or has no root falls through to the whole camera. The "(Entire
        // scene)" choice kept in layer_ gets there the same way, since no layer is found under it.
        if (found && found->GetRoot()) return found->GetRoot();
    }
    const vylStage* application = vylStage::GetCurrent();
    return application ? application->GetCamera() : nullptr;
}

qrVector2 vylActTransformCamera::ProjectCanvas() {
    if (!vylProjectManager::Exists()) return {0.0f, 0.0f};
    const vylProjectManager* project = vylProjectManager::Instance();
    return {static_cast<float>(project->GetCanvasWidth()), static_cast<float>(project->GetCanvasHeight())};
}

vylActTransformCamera::vylActTransformCamera() : vylActionTexts(kPosition | kRotation | kScale) {
    // A new action blocks for one second, with zoom 1 and smoothing on from the field defaults.
    // Sync falls back to other values, zoom 0 and no smoothing, when a page leaves them out.
    SetWait(true, true);
    time_ = 1.0f;
    canvas_ = ProjectCanvas();
}

vylActTransformCamera::~vylActTransformCamera() {
    // Done here and not left to the base destructor: by then virtual calls no longer reach this
    // class, and preview_, which FindTarget returns, is already destroyed.
    SetEditing(false);
    DropPreview();
}

void vylActTransformCamera::Sync(vylActionSerializer& s) {
    vylActTransform::Sync(s);
    s.Sync("pan", pan_, qrVector2{0.0f, 0.0f});
    s.Sync("rotation", rotation_, 0.0f);
    s.Sync("zoom", zoom_, 0.0f);
    s.Sync("smooth", smooth_, false);
    s.Sync("layer", layer_, "", !layer_.empty());
}

void vylActTransformCamera::PutEndState(qrObject& target) const {
    const EndState end = ComputeEndState(canvas_, pan_, zoom_, rotation_);
    target.SetPosition(end.position);
    target.SetScale(end.scale);
    target.SetRotation(end.rotation);
}

void vylActTransformCamera::Execute() {
    qrObject* target = FindCameraTarget(layer_);
    // The size read in the constructor may be out of date by the time the page runs.
    canvas_ = ProjectCanvas();
    if (!target) {
        // Only without a story application; a page must not wait for a camera that is not there.
        SetDone(true);
        return;
    }
    // Written as a negation so that a NaN time counts as no time, like zero or a negative one.
    if (!(time_ > 0.0f)) {
        PutEndState(*target);
        SetDone(true);
        return;
    }
    const EndState end = ComputeEndState(canvas_, pan_, zoom_, rotation_);
    // All three modifiers start from what the container shows now and share one duration and
    // easing, so a move that follows another continues from where the view stands.
    target->AddModifier(new qrObjectModPointToPoint(target->GetPosition(), end.position, time_, smooth_),
                        false, true);
    target->AddModifier(new qrObjectModScale(target->GetScale(), end.scale, time_, smooth_), false, true);
    target->AddModifier(new qrObjectModRotate(target->GetRotation(), end.rotation, time_, smooth_), false,
                        true);
    StartTimer();
}

void vylActTransformCamera::Finish() {
    // The target is looked up again rather than remembered from Execute, since the layer or the
    // camera may have gone in between.
    if (qrObject* target = FindCameraTarget(layer_)) PutEndState(*target);
}

// ---------------------------------------------------------------- editor preview

bool vylActTransformCamera::ApplyPreview(bool editing) {
    // Read even when no frame is made, because SetPosition and OnPanChanged convert with it.
    canvas_ = ProjectCanvas();
    vylStage* application = vylStage::GetCurrent();
    if (!editing || !application || !application->GetCamera()) return true;
    // A repeated preview replaces the earlier frame instead of adding a second one.
    DropPreview();
    auto* frame = new qrContainer();
    frame->SetSize(canvas_);
    const qrVector2 centre{canvas_.x / 2.0f, canvas_.y / 2.0f};
    frame->SetPivot(centre);
    // The frame outlines what the camera will show, so its transform is the inverse of the
    // camera's: on a 1920 x 1080 canvas, pan (100, 0) and zoom 2 put its centre at (1060, 540) at
    // scale 0.5, turned by +rotation.
    frame->SetPosition({pan_.x + centre.x, pan_.y + centre.y});
    frame->SetScale(1.0f / ClampZoom(zoom_));
    frame->SetRotation(rotation_);
    preview_ = std::make_unique<vylObject>();
    preview_->AttachInstance(frame, true);
    application->GetCamera()->AddChild(frame);
    // Comes last: SetEditing selects what FindTarget returns, which is preview_, and that needs
    // its instance attached first.
    SetEditing(true);
    return true;
}

void vylActTransformCamera::RevertPreview() {
    // Editing stops while preview_ still exists, so that FindTarget can still give the frame that
    // was being edited.
    SetEditing(false);
    DropPreview();
}

void vylActTransformCamera::DropPreview() {
    if (!preview_) return;
    if (qrObject* frame = preview_->GetInstance()) {
        // The frame is queued for removal from its parent before the story object that refers to
        // it is released.
        if (qrObject* parent = frame->GetParent()) parent->QueueChildRemoval(frame);
    }
    preview_.reset();
}

void vylActTransformCamera::SetPosition(qrVector2 position) {
    // The inverse of the frame placement in ApplyPreview: a frame dragged to (1060, 540) on a 1920
    // x 1080 canvas gives pan (100, 0).
    pan_ = {position.x - canvas_.x / 2.0f, position.y - canvas_.y / 2.0f};
}

void vylActTransformCamera::SetRotation(float angle) {
    rotation_ = angle;
}

void vylActTransformCamera::SetScale(float scale) {
    // A smaller frame means a closer view: a frame scaled to 0.5 gives zoom 2.
    zoom_ = 1.0f / scale;
}

void vylActTransformCamera::BuildPropertySheet(qrPropertySheet* sheet) {
    vylActTransform::BuildPropertySheet(sheet);
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddTimingProperties(sheet);
    sheet->AddBool("Smooth", &smooth_);
    sheet->AddTitle("Camera settings");
    // The lower bound of the pan is -kLargest, since the min() of a float type is the smallest
    // positive normal value and would shut out negative pans.
    constexpr float kLargest = std::numeric_limits<float>::max();
    sheet->AddFloat("Panning", &pan_.x, -kLargest, kLargest, &vylActTransformCamera::OnPanChanged, this);
    sheet->AddFloat("", &pan_.y, -kLargest, kLargest, &vylActTransformCamera::OnPanChanged, this);
    sheet->AddAngle("Rotation", &rotation_, &vylActTransformCamera::OnRotationChanged, this);
    sheet->AddFloat("Zoom", &zoom_, kSmallestZoom, kLargest, &vylActTransformCamera::OnZoomChanged, this);
    const vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    if (!scene) return;
    sheet->AddTitle("Advanced");
    // The row edits layer_ itself, so an empty name is replaced by the choice that stands for it;
    // otherwise the row would start on a value that is not among its choices.
    if (layer_.empty()) layer_ = kEntireScene;
    qrPropStringEnum* target = sheet->AddStringEnum("Target", &layer_);
    target->AddChoice(kEntireScene);
    // The null layer past the last index ends the loop.
    for (unsigned i = 0; const vylSceneLayer* layer = scene->GetLayerByIndex(i); ++i)
        target->AddChoice(layer->GetName());
}

void vylActTransformCamera::OnPanChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActTransformCamera*>(user);
    // The row writes pan_ itself, so without a preview frame nothing is left to do.
    if (!action || !action->preview_ || !action->preview_->GetInstance()) return;
    action->preview_->GetInstance()->SetPosition(
        {action->pan_.x + action->canvas_.x / 2.0f, action->pan_.y + action->canvas_.y / 2.0f});
}

void vylActTransformCamera::OnRotationChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActTransformCamera*>(user);
    if (!action || !action->preview_ || !action->preview_->GetInstance()) return;
    action->preview_->GetInstance()->SetRotation(action->rotation_);
}

void vylActTransformCamera::OnZoomChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActTransformCamera*>(user);
    if (!action || !action->preview_ || !action->preview_->GetInstance()) return;
    // Clamped because a zoom of 0 would divide by zero; it gives a frame scale of 1000 instead.
    action->preview_->GetInstance()->SetScale(1.0f / ClampZoom(action->zoom_));
}
