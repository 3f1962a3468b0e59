// The condition that never holds by itself: the root of every tree, so a root with children
// is the AND of its children and an empty root is false.
#pragma once

#include "story/vylCondition.h"

class vylNullCondition : public vylCondition {
public:
    static constexpr const char* kKey = "null";

    std::string GetKey() const override { return kKey; }
    std::string GetDisplayName() const override { return "Null condition"; }
    std::string Describe() const override { return "Null"; }
    bool Evaluate() const override { return false; }
    void CopySettingsTo(vylCondition*) const override {}
};
