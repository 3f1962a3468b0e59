// The camera put back at rest by a page.
#include "actions/vylActResetCamera.h"

#include "actions/vylActTransformCamera.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

// Brings the camera target back to the middle of the canvas with scale 1 and rotation 0. Execute
// looks the target up through vylActTransformCamera, then either writes that state at once or adds
// three modifiers and starts the timer. Finish writes the same state through PutAtRest, so the
// timed and the immediate reset end alike.
vylActResetCamera::vylActResetCamera() : vylActionTexts(1) {
    SetWait(true, false);
    // Stored actions always carry a time; one without resets at once.
    time_ = 0.0f;
    canvas_ = vylActTransformCamera::ProjectCanvas();
}

void vylActResetCamera::Sync(vylActionSerializer& s) {
    vylWaitAction::Sync(s);
    s.Sync("smooth", smooth_, false);
    s.Sync("layer", layer_, "", !layer_.empty());
}

void vylActResetCamera::PutAtRest(qrObject& target) const {
    // Rest means the canvas centre, not the origin: a canvas of 1280 by 720 gives the position
    // (640, 360).
    target.SetPosition({canvas_.x / 2.0f, canvas_.y / 2.0f});
    target.SetScale(1.0f);
    target.SetRotation(0.0f);
}

void vylActResetCamera::Execute() {
    qrObject* target = vylActTransformCamera::FindCameraTarget(layer_);
    if (!target) {
        // Only without a story application; a page must not wait for a camera that is not there.
        SetDone(true);
        return;
    }
    // Written as a negated test so that zero, a negative time and NaN all take the immediate path
    // and never reach the modifiers.
    if (!(time_ > 0.0f)) {
        PutAtRest(*target);
        SetDone(true);
        return;
    }
    const qrVector2 centre{canvas_.x / 2.0f, canvas_.y / 2.0f};
    // Each modifier starts from the target's present value, so there is no jump at the start. All
    // three get the same time_ and smooth_, which keeps move, scale and turn in step.
    target->AddModifier(new qrObjectModPointToPoint(target->GetPosition(), centre, time_, smooth_), false,
                        true);
    target->AddModifier(new qrObjectModScale(target->GetScale(), 1.0f, time_, smooth_), false, true);
    target->AddModifier(new qrObjectModRotate(target->GetRotation(), 0.0f, time_, smooth_), false, true);
    StartTimer();
}

void vylActResetCamera::Finish() {
    // The target is looked up again instead of being kept from Execute, so one that is gone by now
    // is simply skipped.
    if (qrObject* target = vylActTransformCamera::FindCameraTarget(layer_)) PutAtRest(*target);
}

bool vylActResetCamera::ApplyPreview(bool) {
    return true;
}

void vylActResetCamera::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddTimingProperties(sheet);
    sheet->AddBool("Smooth", &smooth_);
    const vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    if (!scene) return;
    sheet->AddTitle("Advanced");
    // The list edits layer_ as text, so an empty name first takes the label of the whole-scene
    // choice.
    if (layer_.empty()) layer_ = "(Entire scene)";
    qrPropStringEnum* target = sheet->AddStringEnum("Target", &layer_);
    target->AddChoice("(Entire scene)");
    // The loop has no layer count: it ends at the first index for which the scene returns null.
    for (unsigned i = 0; const vylSceneLayer* layer = scene->GetLayerByIndex(i); ++i)
        target->AddChoice(layer->GetName());
}
