// Transform actions.
#include "actions/vylActTransform.h"

#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"
#include "story/vylStoryHost.h"

// Live editing makes the action an observer of the scene manipulator: SetEditing selects the
// target, narrows the locks to the action's components, and undoes both when it stops. Between
// those calls each drag arrives in an OnObject callback, passes Owns, goes through the matching
// virtual setter and refreshes the sheet. A selection change ends the editing. The destructor ends
// it too, so the manipulator is not left with an observer that is gone.
vylActTransform::~vylActTransform() {
    SetEditing(false);
}

void vylActTransform::BuildPropertySheet(qrPropertySheet* sheet) {
    sheet_ = sheet;
}

void vylActTransform::CaptureTargetState(vylObject* target) {
    vylSceneManipulator* manipulator = Manipulator();
    if (manipulator && target && target->GetInstance()) manipulator->SelectOnly(target, false);
}

// The setters are empty so that a derived action overrides just those of its own components; Owns
// stops a drag of another component before it gets here.
void vylActTransform::SetPosition(qrVector2) {}

void vylActTransform::SetRotation(float) {}

void vylActTransform::SetScale(float) {}

void vylActTransform::SetSize(qrVector2, qrVector2) {}

vylSceneManipulator* vylActTransform::Manipulator() {
    vylStoryHost* application = vylStoryHost::GetCurrent();
    return application ? application->GetManipulator() : nullptr;
}

void vylActTransform::SetEditing(bool on) {
    vylSceneManipulator* manipulator = Manipulator();
    if (!manipulator || on == editing_) return;
    if (on) {
        // Set before the manipulator is called, so a nested SetEditing(true) returns at once.
        editing_ = true;
        manipulator->AddObserver(this);
        if (vylObject* target = FindTarget(); target && target->GetInstance()) {
            qrObject* object = target->GetInstance();
            manipulator->SelectOnly(target, false);
            edgeHandlesWereOn_ = (object->GetEditingFlags() & qrObject::kEditEdgeHandles) != 0;
            if ((mask_ & kSize) != 0 && !edgeHandlesWereOn_)
                object->SetEditingFlags(object->GetEditingFlags() | qrObject::kEditEdgeHandles);
            manipulator->SetActionEditing(true);
        }
        // The locks are kept as they were before the narrowing below, for the stop branch to put
        // back.
        savedLocks_ = manipulator->GetLockFlags();
        // Only the action's own components and a press selection stay available; the rubber
        // band stays locked.
        manipulator->SetLockFlags(vylSceneManipulator::kLockAll & ~(mask_ | vylSceneManipulator::kLockPress));
        return;
    }
    editing_ = false;
    manipulator->RemoveObserver(this);
    qrObject* object = FindLiveTarget();
    // A selection that has moved to another object is left alone.
    if (object && manipulator->GetSingleSelection() == object) manipulator->ClearSelection(false);
    manipulator->SetActionEditing(false);
    // Taken away only if this action added the edge handles; handles that were on before stay on.
    if (object && (mask_ & kSize) != 0 && !edgeHandlesWereOn_)
        object->SetEditingFlags(object->GetEditingFlags() & ~qrObject::kEditEdgeHandles);
    manipulator->SetLockFlags(savedLocks_);
}

bool vylActTransform::Owns(int component, const qrObject* object) const {
    return editing_ && (mask_ & component) != 0 && object && object == FindLiveTarget();
}

void vylActTransform::RefreshSheet() const {
    if (sheet_) sheet_->NotifyChanged();
}

void vylActTransform::OnSelectionChanging() {
    SetEditing(false);
}

void vylActTransform::OnObjectMoved(qrObject* object) {
    if (!Owns(kPosition, object)) return;
    SetPosition(object->GetPosition());
    RefreshSheet();
}

void vylActTransform::OnObjectResized(qrObject* object) {
    if (!Owns(kSize, object)) return;
    SetSize(object->GetSize(), object->GetPosition());
    RefreshSheet();
}

void vylActTransform::OnObjectScaled(qrObject* object) {
    if (!Owns(kScale, object)) return;
    SetScale(object->GetScale());
    RefreshSheet();
}

void vylActTransform::OnObjectRotated(qrObject* object) {
    if (!Owns(kRotation, object)) return;
    SetRotation(object->GetRotation());
    RefreshSheet();
}
