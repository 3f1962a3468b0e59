// One laid-out character of a text object (`qrGlyph`) and the markup style in force where it
// stands (`qrTextStyle`). Plain records shared by the font renderers and the smart text.
#pragma once

#include <cstdint>

#include "core/qrColor.h"
#include "platform/win32/WideString.h"

struct qrTextStyle {
    qrColor color;
    float sizeFactor = 1.0f;
    bool explicitColor = false; // a colour tag chose the colour
};

struct qrGlyph {
    WChar character = 0; // one UTF-16 code unit
    bool hasImage = false;
    int width = 0; // of the image, pixels
    int height = 0;
    float textureLeft = 0.0f; // the image's rectangle in its texture, as fractions
    float textureTop = 0.0f;
    float textureRight = 0.0f;
    float textureBottom = 0.0f;
    int offsetX = 0; // from the pen position to the image's top-left corner
    int offsetY = 0;
    int advance = 0; // size factor already applied
    int lineHeight = 0;
    int kerning = 0;               // for the pair (previous character, this one)
    std::uintptr_t textureKey = 0; // page number, or the texture itself
    float sizeFactor = 1.0f;       // from the markup
    qrColor color;                 // from the markup; alpha is the reveal alpha
    bool usesDefaultColor = true;  // no colour tag applied
    float left = 0.0f;             // the quad in layout space (pixels before the scale)
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};
