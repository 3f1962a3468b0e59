// Listener lists and event delivery; leans on the listener interfaces alone.
#include "input/qrInputManager.h"

#include "input/qrKeyboardListener.h"
#include "input/qrMouseListener.h"

namespace {

// Turns integer event codes into calls on the registered listeners. DispatchEvent filters the code
// and sends keys to DispatchKey and the rest to DispatchMouse, which builds one record from the
// stored pointer position and passes it along the list through CallMouseSlot. Both walks note the
// shared removal counter at their start and compare it after each listener returns, before the
// iterator is touched again.
void CallMouseSlot(qrMouseListener* listener, int code, qrMouseEvent& event) {
    switch (code) {
    case qrInputManager::kLeftDown:
        listener->OnMouseDown(event);
        break;
    case qrInputManager::kLeftUp:
        listener->OnMouseUp(event);
        break;
    case qrInputManager::kRightDown:
        listener->OnRightDown(event);
        break;
    case qrInputManager::kRightUp:
        listener->OnRightUp(event);
        break;
    case qrInputManager::kMiddleDown:
        listener->OnMiddleDown(event);
        break;
    case qrInputManager::kMiddleUp:
        listener->OnMiddleUp(event);
        break;
    case qrInputManager::kMouseMove:
        listener->OnMouseMove(event);
        break;
    case qrInputManager::kMouseWheel:
        listener->OnMouseWheel(event);
        break;
    default:
        break;
    }
}

} // namespace

void qrInputManager::AddMouseListener(qrMouseListener* listener) {
    if (listener) mouseListeners_.push_front(listener);
}

void qrInputManager::RemoveMouseListener(qrMouseListener* listener) {
    mouseListeners_.remove(listener);
    // Even a removal that found nothing ends a running walk: the caller may have torn down
    // more than this one listener.
    ++removals_;
}

void qrInputManager::AddKeyboardListener(qrKeyboardListener* listener) {
    if (listener) keyboardListeners_.push_front(listener);
}

void qrInputManager::RemoveKeyboardListener(qrKeyboardListener* listener) {
    keyboardListeners_.remove(listener);
    // Both lists share this counter, so a key listener removed during a mouse walk ends that walk
    // too.
    ++removals_;
}

bool qrInputManager::DispatchEvent(int code, int a, int b) {
    // The cast turns negative codes into huge values (-1 becomes 4294967295), so the one
    // comparison below rejects both ends of the range.
    const unsigned kind = static_cast<unsigned>(code);
    if (kind > kMouseWheel) return false;
    if (kind <= kKeyUp) {
        DispatchKey(code, a);
        return false;
    }
    // Only a move updates the position. A button or wheel event is reported where the last move
    // left the pointer, or at 400, 300 before the first one.
    if (code == kMouseMove) {
        pointerX_ = a;
        pointerY_ = b;
    }
    return DispatchMouse(code, a);
}

void qrInputManager::DispatchKey(int code, int key) {
    const std::uint64_t removalsAtStart = removals_;
    for (auto it = keyboardListeners_.begin(); it != keyboardListeners_.end(); ++it) {
        if (code == kKeyDown)
            (*it)->OnKeyDown(key);
        else
            (*it)->OnKeyUp(key);
        // This must come before ++it, since the removal may have erased the very node the iterator
        // stands on.
        if (removals_ != removalsAtStart) return;
    }
}

bool qrInputManager::DispatchMouse(int code, int a) {
    qrMouseEvent event(pointerX_, pointerY_);
    if (code == kMouseWheel) event.value = a;
    const std::uint64_t removalsAtStart = removals_;
    for (auto it = mouseListeners_.begin(); it != mouseListeners_.end(); ++it) {
        CallMouseSlot(*it, code, event);
        if (removals_ != removalsAtStart || event.handled) break;
    }
    return event.handled;
}

bool qrInputManager::InitKeyboard(void* window) {
    (void)window;
    return false;
}

bool qrInputManager::InitMouse(void* window) {
    (void)window;
    return false;
}
