// The mouse state behind a story object's mouse events: it listens to the input manager and
// notes, between frames, what the pointer did over the object's live scene object (entered,
// moved, left, pressed, released, turned the wheel); the object's per-frame update takes the
// notes and runs the matching script handlers. It registers itself the first time it is made
// active and stays registered until it is destroyed. Pointer moves count only while a story
// plays.
#pragma once

#include <cstdint>

#include "core/qrMath.h"
#include "core/qrWeakRef.h"
#include "input/qrMouseListener.h"
#include "scene/qrObject.h"

class qrObject;

class vylObjectMouseHandler : public qrMouseListener {
public:
    vylObjectMouseHandler() = default;
    ~vylObjectMouseHandler() override;
    vylObjectMouseHandler(const vylObjectMouseHandler&) = delete;
    vylObjectMouseHandler& operator=(const vylObjectMouseHandler&) = delete;

    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;
    void OnRightDown(qrMouseEvent& event) override;
    void OnRightUp(qrMouseEvent& event) override;
    void OnMiddleDown(qrMouseEvent& event) override;
    void OnMiddleUp(qrMouseEvent& event) override;
    // Over the target: noted and marked handled, so older listeners do not see it.
    void OnMouseWheel(qrMouseEvent& event) override;

    // The first activation registers the handler with the input manager.
    void SetActive(bool active);
    bool IsActive() const { return active_; }
    bool IsRegistered() const { return registered_; }
    // Clears the notes, the hover state, the held buttons and the button numbers; a pending
    // wheel note stays.
    void Reset();

    // Each returns its note and clears it.
    bool TakeMoved() { return Take(moved_); }
    bool TakeDown() { return Take(down_); }
    bool TakeUp() { return Take(up_); }
    bool TakeEntered() { return Take(entered_); }
    bool TakeLeft() { return Take(left_); }
    bool TakeWheel() { return Take(wheel_); }

    // 1 left, 2 middle, 3 right; 0 when none.
    int GetDownButton() const { return downButton_; }
    int GetUpButton() const { return upButton_; }
    int GetWheelSteps() const { return wheelSteps_; }
    bool IsHovering() const { return hover_; }

    void SetTarget(qrObject* target) { target_ = target; }
    // The scene point under the mouse cursor in whole pixels, as the pointer arguments of mouse
    // events give it.
    static qrVector2 PointerPosition();
    qrObject* GetTarget() const { return target_.Get(); }

private:
    static bool Take(bool& note) {
        const bool taken = note;
        note = false;
        return taken;
    }
    void Press(bool& held, int button);
    void Release(bool& held, int button);

    bool registered_ = false;
    bool active_ = false;
    bool moved_ = false;
    bool down_ = false;
    bool up_ = false;
    bool entered_ = false;
    bool left_ = false;
    bool hover_ = false;
    bool wheel_ = false;
    int downButton_ = 0;
    int upButton_ = 0;
    qrWeakRef<qrObject> target_; // the live object; not owned, and it may go first
    bool leftHeld_ = false;
    bool middleHeld_ = false;
    bool rightHeld_ = false;
    std::int32_t wheelSteps_ = 0;
};
