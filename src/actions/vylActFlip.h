// The action "flip": flips (vertically) an image of the current scene, or puts it back: the flag
// is toggled, so running it twice leaves the object as it was.
#pragma once

#include <string>

#include "actions/vylActFlipable.h"
#include "story/vylActionTexts.h"

class vylActFlip : public vylActionTexts<vylActFlip, vylActFlipable> {
public:
    static constexpr const char* kKey = "flip";
    static constexpr const char* kDisplayName = "Flip object";
    static constexpr const char* kDescription = "Flip an object (vertically)";

private:
    void ToggleFlag(qrFlipable* flipable) const override;
    const char* Verb() const override { return "Flip"; }
};
