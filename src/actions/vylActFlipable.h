// The base of "flip" and "mirror": each toggles one flag of an image of the current scene, so
// running it twice leaves the object as it was. The derived action names the flag and the
// verb of its caption. Leans on vylActManipulate and the scene's flipable objects.
#pragma once

#include <string>

#include "actions/vylActManipulate.h"

class qrFlipable;

class vylActFlipable : public vylActManipulate {
public:
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object".
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;

protected:
    vylActFlipable() : vylActManipulate(0) {}

    virtual void ToggleFlag(qrFlipable* flipable) const = 0;
    // The first word of the caption: "Flip", "Mirror".
    virtual const char* Verb() const = 0;
    TimingPlace GetTimingPlace() const override { return TimingPlace::kNone; }

private:
    // Toggles the flag of the target's live object; false when it is not a flipable one.
    bool Toggle() const;
};
