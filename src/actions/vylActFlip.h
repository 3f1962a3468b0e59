// The action "flip": flips (vertically) an image of the current scene, or puts it back: the flag
// is toggled, so running it twice leaves the object as it was.
#pragma once

#include <string>

#include "actions/vylActManipulate.h"

class vylActFlip : public vylActManipulate {
public:
    static constexpr const char* kKey = "flip";
    static constexpr const char* kDisplayName = "Flip object";
    static constexpr const char* kDescription = "Flip an object (vertically)";

    vylActFlip() : vylActManipulate(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object".
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

private:
    // Toggles the flag of the target's live object; false when it is not a flipable one.
    bool Toggle() const;
};
