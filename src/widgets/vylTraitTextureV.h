// "AnimateTextureY": an image's texture (and/or its mask) scrolls up and down (v), once per interval.
#pragma once

#include <string>

#include "widgets/vylTraitTextureScroll.h"

class vylTraitTextureV : public vylTraitTextureScroll {
public:
    static inline const std::string kKey = "AnimateTextureY";
    static inline const std::string kDisplayName = "Scroll texture (v)";

    vylTraitTextureV() : vylTraitTextureScroll(kV) {}

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
};
