// The action "flip": flips (vertically) an image of the current scene, or puts it back: the flag
// is toggled, so running it twice leaves the object as it was.
#pragma once

#include <string>

#include "actions/vylActFlipable.h"

class vylActFlip : public vylActFlipable {
public:
    static constexpr const char* kKey = "flip";
    static constexpr const char* kDisplayName = "Flip object";
    static constexpr const char* kDescription = "Flip an object (vertically)";

    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }

private:
    void ToggleFlag(qrFlipable* flipable) const override;
    const char* Verb() const override { return "Flip"; }
};
