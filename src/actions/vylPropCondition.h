// The property of a condition tree in a sheet: it points at the tree it edits (a branch's or a
// menu option's root), so a copy edits the same tree. The viewer shows and edits the tree.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class vylCondition;

class vylPropCondition : public qrProperty {
public:
    vylPropCondition(std::string label, vylCondition* condition)
        : qrProperty(std::move(label)), condition_(condition) {}

    std::unique_ptr<qrProperty> Clone() const override {
        return std::unique_ptr<qrProperty>(new vylPropCondition(*this));
    }
    int GetType() const override { return kPropertyCondition; }

    vylCondition* GetCondition() const { return condition_; }

protected:
    vylPropCondition(const vylPropCondition& other) = default;

private:
    // Not owned: the action that built the sheet holds the tree.
    vylCondition* condition_;
};
