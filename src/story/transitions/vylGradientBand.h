// The soft band of the gradient transitions: a band half the page deep that sweeps across the
// page in one of eight directions (for the diagonals slanted by the page's width), with the
// keys and display names of both gradient families. BuildWipe lays the mesh that keeps a
// colour ahead of the band and fades it out across the band (what lies behind is uncovered);
// BuildCover the mesh that brings a colour in behind the band. Six vertices each, in strip
// order, texture coordinates left to the caller.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "render/qrDXVertexBuffer.h"

// The way the band moves: towards the top, the bottom, the right, the left, or a corner.
enum vylGradientDirection {
    kGradientN,
    kGradientS,
    kGradientE,
    kGradientW,
    kGradientNE,
    kGradientSE,
    kGradientSW,
    kGradientNW,
};

namespace vylGradientBand {

constexpr int kVertexCount = 6;

struct Naming {
    const char* crossKey;
    const char* crossName;
    const char* colorKey;
    const char* colorName;
};
inline constexpr Naming kNaming[] = {
    {"gradcross-n", "Gradient crossfade (north)", "gradcolor-n", "Gradient color fade (north)"},
    {"gradcross-s", "Gradient crossfade (south)", "gradcolor-s", "Gradient color fade (south)"},
    {"gradcross-e", "Gradient crossfade (east)", "gradcolor-e", "Gradient color fade (east)"},
    {"gradcross-w", "Gradient crossfade (west)", "gradcolor-w", "Gradient color fade (west)"},
    {"gradcross-ne", "Gradient crossfade (northeast)", "gradcolor-ne", "Gradient color fade (northeast)"},
    {"gradcross-se", "Gradient crossfade (southeast)", "gradcolor-se", "Gradient color fade (southeast)"},
    {"gradcross-sw", "Gradient crossfade (southwest)", "gradcolor-sw", "Gradient color fade (southwest)"},
    {"gradcross-nw", "Gradient crossfade (northwest)", "gradcolor-nw", "Gradient color fade (northwest)"},
};

// The page rectangle (left, top, right, bottom) and the sweep's progress 0..1.
struct Sweep {
    float x0, y0, x1, y1;
    float progress;
};

// The wipe: `opaque` ahead of the band's leading edge, graded to `trailing` at its trailing
// edge, nothing behind it (what lies there is uncovered). Positions and colours only.
void BuildWipe(vylGradientDirection direction, const Sweep& sweep, D3DCOLOR trailing, D3DCOLOR opaque,
               qrDeviceVertex out[kVertexCount]);
// The cover: `opaque` behind the band, graded to `clear` at its leading edge.
void BuildCover(vylGradientDirection direction, const Sweep& sweep, D3DCOLOR opaque, D3DCOLOR clear,
                qrDeviceVertex out[kVertexCount]);

} // namespace vylGradientBand
