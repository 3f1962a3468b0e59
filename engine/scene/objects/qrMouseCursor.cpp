// The pointer record, fed by the input manager.
#include "scene/objects/qrMouseCursor.h"

#include "input/qrInputManager.h"

// Keeps the last pointer position and the state of three buttons by listening to the input
// manager. Construction registers the listener and destruction removes it; in between each
// callback overwrites its own fields, which the getters read.
qrMouseCursor::qrMouseCursor() {
    qrInputManager::Instance()->AddMouseListener(this);
}

qrMouseCursor::~qrMouseCursor() {
    // At shutdown the input manager may be gone already, and its Instance must not be asked for
    // then.
    if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
}

void qrMouseCursor::OnMouseDown(qrMouseEvent& event) {
    (void)event;
    leftDown_ = true;
}

void qrMouseCursor::OnMouseUp(qrMouseEvent& event) {
    (void)event;
    leftDown_ = false;
}

void qrMouseCursor::OnMouseMove(qrMouseEvent& event) {
    x_ = event.x;
    y_ = event.y;
}

void qrMouseCursor::OnRightDown(qrMouseEvent& event) {
    (void)event;
    rightDown_ = true;
}

void qrMouseCursor::OnRightUp(qrMouseEvent& event) {
    (void)event;
    rightDown_ = false;
}

void qrMouseCursor::OnMiddleDown(qrMouseEvent& event) {
    (void)event;
    middleDown_ = true;
}

void qrMouseCursor::OnMiddleUp(qrMouseEvent& event) {
    (void)event;
    middleDown_ = false;
}
