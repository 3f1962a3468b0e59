// Actions on one named object.
#include "actions/vylActManipulate.h"

#include <memory>

#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicObjectProvider.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"
#include "story/vylPropDynamic.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"

// Resolves a stored name to a story object, and from there to its live object, at each call
// instead of holding a pointer. The name is kept twice: lookups use target_, while the property
// sheet edits editedTarget_, and OnObjectChanged copies the second into the first. Loading sets
// both to the same name.
void vylActManipulate::Sync(vylActionSerializer& s) {
    s.Sync("object", target_, "", WritesTarget());
    if (s.IsLoading()) editedTarget_ = target_;
    vylWaitAction::Sync(s);
}

void vylActManipulate::AddObjectProperty(qrPropertySheet* sheet, const std::string& typeFilter) {
    if (!sheet) return;
    editedTarget_ = target_;
    vylPropDynamic::AddTo(sheet, "Object", &editedTarget_,
                          std::make_unique<vylPropDynamicObjectProvider>(typeFilter),
                          &vylActManipulate::OnObjectChanged, this);
}

void vylActManipulate::CaptureTargetState(vylObject*) {}

vylObject* vylActManipulate::FindTarget() const {
    if (target_.empty()) return nullptr;
    const vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    return scene ? scene->FindObject(target_) : nullptr;
}

qrObject* vylActManipulate::FindLiveTarget() const {
    return LiveOf(FindTarget());
}

vylObject* vylActManipulate::FindTargetOrReport() const {
    vylObject* target = FindTarget();
    if (!target) ReportError("Object not found");
    return target;
}

// The same message covers a name that finds nothing and a story object that has no live instance.
qrObject* vylActManipulate::FindLiveTargetOrReport() const {
    qrObject* live = FindLiveTarget();
    if (!live) ReportError("Object not found");
    return live;
}

qrObject* vylActManipulate::LiveOf(const vylObject* object) {
    return object ? object->GetInstance() : nullptr;
}

// Leaves editedTarget_ alone; AddObjectProperty copies the name over when a sheet is next built.
void vylActManipulate::SetTarget(const std::string& name) {
    target_ = name;
    CaptureTargetState(FindTarget());
}

void vylActManipulate::OnObjectChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActManipulate*>(user);
    if (!action || (property && !property->ShouldNotify())) return;
    // target_ must still hold the old name here: going from "door" to "lamp", the revert has to
    // find "door" and restore it.
    action->RevertPreview();
    action->target_ = action->editedTarget_;
    // Capture comes before the preview, because overrides read the live object's state and the
    // preview overwrites it.
    action->CaptureTargetState(action->FindTarget());
    action->ApplyPreview(true);
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
    action->NotifyPropertyChanged();
}
