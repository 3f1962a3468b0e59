// Actions on one named object.
#include "actions/vylActManipulate.h"

#include <memory>

#include "core/qrXML.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicObjectProvider.h"
#include "story/vylPropDynamic.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"

bool vylActManipulate::Load(qrXML* cursor) {
    if (!cursor) return false;
    target_ = cursor->ReadString("object", "");
    editedTarget_ = target_;
    return true;
}

bool vylActManipulate::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("object", target_);
    return true;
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

void vylActManipulate::SetTarget(const std::string& name) {
    target_ = name;
    CaptureTargetState(FindTarget());
}

void vylActManipulate::OnObjectChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActManipulate*>(user);
    if (!action || (property && !property->ShouldNotify())) return;
    action->RevertPreview();
    action->target_ = action->editedTarget_;
    action->CaptureTargetState(action->FindTarget());
    action->ApplyPreview(true);
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
    action->NotifyPropertyChanged();
}
