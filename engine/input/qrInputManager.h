// The single road by which keyboard and mouse input reaches the engine. The host window turns
// its events into integer codes and calls DispatchEvent; the manager hands each event to the
// registered listeners, newest first. Listeners are not owned.
//
// A listener may remove mouse listeners (itself or others, typically by destroying a widget)
// while an event is being delivered. The walk then ends as soon as that listener returns, so
// it never steps onto a listener that may be gone. A removal made outside any dispatch (a page
// torn down during the frame update) does not cut the next event short.
//
// There is no system-device polling on this platform: all input comes through the host, and
// Poll does nothing.
#pragma once

#include <cstdint>
#include <list>

#include "core/qrSingleton.h"

class qrApplication;
class qrKeyboardListener;
class qrMouseListener;

class qrInputManager : public qrSingleton<qrInputManager> {
public:
    enum EventCode {
        kKeyDown = 0,
        kKeyUp = 1,
        kLeftDown = 2,
        kLeftUp = 3,
        kRightDown = 4,
        kRightUp = 5,
        kMiddleDown = 6,
        kMiddleUp = 7,
        kMouseMove = 8,  // a = x, b = y
        kMouseWheel = 9, // a = signed wheel steps
    };

    // Inserts at the front (newest first). Null is ignored; a listener added twice is called twice.
    void AddMouseListener(qrMouseListener* listener);
    // Removes every occurrence; a dispatch in progress ends after the listener that called this.
    void RemoveMouseListener(qrMouseListener* listener);
    // Inserts at the front; null is ignored.
    void AddKeyboardListener(qrKeyboardListener* listener);
    // Removes every occurrence; a key dispatch in progress ends after the listener that called this.
    void RemoveKeyboardListener(qrKeyboardListener* listener);

    // Delivers one event; true when a mouse listener marked it handled. Key codes and unknown
    // codes (negative ones included) return false.
    bool DispatchEvent(int code, int a, int b);

    // The application that runs the frame loop; only stored, for the application's own use.
    void SetOwner(qrApplication* owner) { owner_ = owner; }
    qrApplication* GetOwner() const { return owner_; }

    // System keyboard and mouse devices do not exist here: these report failure, and Poll,
    // which the frame loop may still call, delivers nothing.
    bool InitKeyboard(void* window);
    bool InitMouse(void* window);
    void Poll() {}

private:
    friend class qrSingleton<qrInputManager>;
    // Destroy leaves the listeners alone; a later Instance starts with empty lists.
    qrInputManager() = default;
    ~qrInputManager() = default;
    qrInputManager(const qrInputManager&) = delete;
    qrInputManager& operator=(const qrInputManager&) = delete;

    void DispatchKey(int code, int key);
    bool DispatchMouse(int code, int a);

    // Mouse and keyboard lists keep their iterators valid while listeners are added at the
    // front during a walk; removals end the walk (see above).
    std::list<qrMouseListener*> mouseListeners_;
    std::list<qrKeyboardListener*> keyboardListeners_;
    std::int32_t pointerX_ = 400;
    std::int32_t pointerY_ = 300;
    // Counts mouse-listener removals; a walk ends when it changes under it, which confines a
    // removal's effect to the dispatches running at that moment (nested ones included).
    std::uint64_t removals_ = 0;
    qrApplication* owner_ = nullptr;
};
