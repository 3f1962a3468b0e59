// What a choice-menu template ("Menu" definition) says about its buttons, and where the column
// of buttons goes: centred in an area, the buttons one below the other with a gap.
#pragma once

#include <string>

#include "core/qrMath.h"

class qrXML;

struct vylMenuTemplate {
    qrVector2 buttonSize{640.0f, 64.0f};
    // The "Button" definition every button is made from; empty: no menu can be built.
    std::string buttonName;
    float spacing = 0.0f;

    // From the definition's "Buttons" child when it has one; the cursor ends where it started.
    void Read(qrXML& definition);
    // The position of button `index` (from 0) of `count` in an area of `area` size.
    qrVector2 Position(int index, int count, const qrVector2& area) const;
};
