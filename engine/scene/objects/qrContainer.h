// A plain group of scene objects ("Group"): an object that only holds and draws its children.
#pragma once

#include <string>

#include "scene/qrObject.h"

class qrContainer : public qrObject {
public:
    explicit qrContainer(std::string name = {}) : qrObject(nullptr, std::move(name)) {}

    bool IsA(std::string_view type) const override { return type == "Group" || qrObject::IsA(type); }
    const char* GetTypeName() const override { return "Group"; }
};
