// The end of a closed screen's fade-out: its container leaves the stage when the fade's time is
// up. A removal like any other, under a key of its own: a script's Destroy on the container
// (which replaces a "destroy") may take it away sooner, but never keeps it standing past the
// fade. Leans on the engine's delayed removal.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModDestroy.h"

class vylScreenFadeEnd : public qrObjectModDestroy {
public:
    static inline const std::string kKey = "screen-fade-end";
    static inline const std::string kDisplayName = "Screen fade end";

    explicit vylScreenFadeEnd(float time) : qrObjectModDestroy(time) {}

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
};
