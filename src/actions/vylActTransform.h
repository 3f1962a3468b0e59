// The base of the actions that move, rotate, scale or resize one object (and the camera and
// an actor's entrance). The component mask names what the action owns: 1 position, 2
// rotation, 4 scale, 8 size. Such an action can be edited live on the stage: while editing,
// the stage's object handles write back into the action through SetPosition, SetRotation,
// SetScale and SetSize. Without a stage editor in the application, editing does nothing.
#pragma once

#include "actions/vylActManipulate.h"
#include "core/qrMath.h"

class vylActTransform : public vylActManipulate {
public:
    enum Component { kPosition = 1, kRotation = 2, kScale = 4, kSize = 8 };

    // Blocking 0: the derived constructors set the real mode with SetWait.
    explicit vylActTransform(int componentMask) : vylActManipulate(0), mask_(componentMask) {}
    ~vylActTransform() override;

    // Only remembers the sheet to refresh while editing; the derived actions add the title.
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Written by live editing, each by the action that owns the component.
    virtual void SetPosition(qrVector2 position);
    virtual void SetRotation(float angle);
    virtual void SetScale(float scale);
    virtual void SetSize(qrVector2 size, qrVector2 position);

    // Starts or stops live editing of the target.
    void SetEditing(bool on);
    bool IsEditing() const { return editing_; }
    int GetComponentMask() const { return mask_; }

protected:
    // The sheet to refresh after a live edit; null when none.
    qrPropertySheet* sheet_ = nullptr;

private:
    int mask_;
    bool editing_ = false;
};
