// The action "mirror": mirrors (horizontally) an image of the current scene, or puts it back: the flag
// is toggled, so running it twice leaves the object as it was.
#pragma once

#include <string>

#include "actions/vylActFlipable.h"
#include "story/vylActionTexts.h"

class vylActMirror : public vylActionTexts<vylActMirror, vylActFlipable> {
public:
    static constexpr const char* kKey = "mirror";
    static constexpr const char* kDisplayName = "Mirror object";
    static constexpr const char* kDescription = "Mirror an object (horizontally)";

private:
    void ToggleFlag(qrFlipable* flipable) const override;
    const char* Verb() const override { return "Mirror"; }
};
