// "AnimateTextureX": an image's texture (and/or its mask) scrolls across (u), once per interval.
#pragma once

#include <string>

#include "widgets/vylTraitTextureScroll.h"

class vylTraitTextureU : public vylTraitTextureScroll {
public:
    static inline const std::string kKey = "AnimateTextureX";
    static inline const std::string kDisplayName = "Scroll texture (u)";

    vylTraitTextureU() : vylTraitTextureScroll(kU) {}

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
};
