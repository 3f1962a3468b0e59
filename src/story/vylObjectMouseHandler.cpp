// Mouse notes of a story object.
#include "story/vylObjectMouseHandler.h"

#include "app/qrApplication.h"
#include "input/qrInputManager.h"
#include "scene/objects/qrMouseCursor.h"
#include "scene/qrObject.h"
#include "story/vylStage.h"
#include "story/vylStoryPlayerLink.h"

vylObjectMouseHandler::~vylObjectMouseHandler() {
    // The manager may be destroyed first, so it is asked for only while it exists.
    if (registered_ && qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
}

// Scripts work in scene coordinates: the cursor's window point (relative to the window's centre)
// goes through the stage's fit to the window and the view's offset.
qrVector2 vylObjectMouseHandler::PointerPosition() {
    const qrApplication* application = qrApplication::GetCurrent();
    const qrMouseCursor* cursor = application ? application->GetMouseCursor() : nullptr;
    if (!cursor) return {};
    if (const vylStage* stage = vylStage::GetCurrent())
        return stage->WindowToScenePixel(cursor->GetX(), cursor->GetY());
    // Without a stage there is no fit or view offset to undo, so the window point is returned
    // unchanged.
    return qrVector2{static_cast<float>(cursor->GetX()), static_cast<float>(cursor->GetY())};
}

void vylObjectMouseHandler::SetActive(bool active) {
    active_ = active;
    // Deactivating only clears the flag: the handler stays registered and goes on taking notes.
    if (!active || registered_) return;
    qrInputManager::Instance()->AddMouseListener(this);
    registered_ = true;
}

void vylObjectMouseHandler::Reset() {
    moved_ = down_ = up_ = entered_ = left_ = false;
    hover_ = false;
    leftHeld_ = middleHeld_ = rightHeld_ = false;
    downButton_ = upButton_ = 0;
}

void vylObjectMouseHandler::OnMouseMove(qrMouseEvent& event) {
    if (!target_ || !vylStoryPlayerLink::IsStoryRunning()) return;
    const bool hit = target_->HitTest(event.x, event.y);
    // The latest move decides: one off the target clears an untaken move note, while the entered
    // and left notes stay until taken. Moves outside, inside, outside within one frame leave
    // entered_ and left_ set and moved_ false.
    moved_ = hit;
    if (!hover_ && hit) {
        hover_ = true;
        entered_ = true;
    } else if (hover_ && !hit) {
        hover_ = false;
        left_ = true;
    }
}

void vylObjectMouseHandler::Press(bool& held, int button) {
    // The hover state of the last counted move decides, not the event's own point.
    if (!hover_) return;
    held = true;
    down_ = true;
    downButton_ = button;
}

void vylObjectMouseHandler::Release(bool& held, int button) {
    // Only a press that began over the target is released here, wherever the pointer is by then:
    // dragging off and letting go still notes up, while a press begun elsewhere and released over
    // the target notes nothing.
    if (!held) return;
    held = false;
    up_ = true;
    upButton_ = button;
}

void vylObjectMouseHandler::OnMouseDown(qrMouseEvent& event) {
    (void)event;
    Press(leftHeld_, 1);
}

void vylObjectMouseHandler::OnMiddleDown(qrMouseEvent& event) {
    (void)event;
    Press(middleHeld_, 2);
}

void vylObjectMouseHandler::OnRightDown(qrMouseEvent& event) {
    (void)event;
    Press(rightHeld_, 3);
}

void vylObjectMouseHandler::OnMouseUp(qrMouseEvent& event) {
    (void)event;
    Release(leftHeld_, 1);
}

void vylObjectMouseHandler::OnMiddleUp(qrMouseEvent& event) {
    (void)event;
    Release(middleHeld_, 2);
}

void vylObjectMouseHandler::OnRightUp(qrMouseEvent& event) {
    (void)event;
    Release(rightHeld_, 3);
}

void vylObjectMouseHandler::OnMouseWheel(qrMouseEvent& event) {
    if (!hover_) return;
    wheel_ = true;
    // Replaced, not summed: turns of 1 and then 2 before the note is taken leave 2.
    wheelSteps_ = event.value;
    event.handled = true;
}
