// The gradient band's two meshes, as tables of the page rectangle's and the band's edges.
#include "story/transitions/vylGradientBand.h"

namespace vylGradientBand {
namespace {

// One coordinate of a vertex: a side of the page, an edge of the band, or either moved by the
// page's width (the slant of the diagonal bands).
enum Coord { kX0, kX1, kY0, kY1, kE0, kE1, kX0Less, kE0Less, kE1Less, kX1More };

// Computes the vertices of a page-wide sheet with one soft edge that sweeps across the page. The
// tables describe each direction's sheet as symbolic corners; Build works out where the band's two
// edges stand for the current progress, then turns every corner into a position and one of two
// colours. BuildWipe's sheet starts over the whole page and withdraws, while BuildCover's starts
// outside and ends over all of it.
struct Corner {
    Coord x;
    Coord y;
    bool opaque;
};
using Mesh = Corner[kVertexCount];

// In vylGradientDirection's order: N, S, E, W, NE, SE, SW, NW.
constexpr Mesh kWipe[] = {
    {{kX0, kY0, true},
     {kX1, kY0, true},
     {kX0, kE0, true},
     {kX1, kE0, true},
     {kX0, kE1, false},
     {kX1, kE1, false}},
    {{kX0, kE0, false},
     {kX1, kE0, false},
     {kX0, kE1, true},
     {kX1, kE1, true},
     {kX0, kY1, true},
     {kX1, kY1, true}},
    {{kE0, kY1, false},
     {kE0, kY0, false},
     {kE1, kY1, true},
     {kE1, kY0, true},
     {kX1, kY1, true},
     {kX1, kY0, true}},
    {{kX0, kY1, true},
     {kX0, kY0, true},
     {kE0, kY1, true},
     {kE0, kY0, true},
     {kE1, kY1, false},
     {kE1, kY0, false}},
    {{kE0, kY1, false},
     {kE0Less, kY0, false},
     {kE1, kY1, true},
     {kE1Less, kY0, true},
     {kX1More, kY1, true},
     {kX1More, kY0, true}},
    {{kE0Less, kY1, false},
     {kE0, kY0, false},
     {kE1Less, kY1, true},
     {kE1, kY0, true},
     {kX1, kY1, true},
     {kX1, kY0, true}},
    {{kX0Less, kY1, true},
     {kX0Less, kY0, true},
     {kE0, kY1, true},
     {kE0Less, kY0, true},
     {kE1, kY1, false},
     {kE1Less, kY0, false}},
    {{kX0Less, kY1, true},
     {kX0Less, kY0, true},
     {kE0Less, kY1, true},
     {kE0, kY0, true},
     {kE1Less, kY1, false},
     {kE1, kY0, false}},
};

// Each row is kWipe's row for the opposite direction: the N row here equals the S row there, NE
// equals SW. Only the corners are swapped; the band still travels in the direction asked for. A
// change to one table's shape needs the matching change in the other.
constexpr Mesh kCover[] = {
    {{kX0, kE0, false},
     {kX1, kE0, false},
     {kX0, kE1, true},
     {kX1, kE1, true},
     {kX0, kY1, true},
     {kX1, kY1, true}},
    {{kX0, kY0, true},
     {kX1, kY0, true},
     {kX0, kE0, true},
     {kX1, kE0, true},
     {kX0, kE1, false},
     {kX1, kE1, false}},
    {{kX0, kY1, true},
     {kX0, kY0, true},
     {kE0, kY1, true},
     {kE0, kY0, true},
     {kE1, kY1, false},
     {kE1, kY0, false}},
    {{kE0, kY1, false},
     {kE0, kY0, false},
     {kE1, kY1, true},
     {kE1, kY0, true},
     {kX1, kY1, true},
     {kX1, kY0, true}},
    {{kX0Less, kY1, true},
     {kX0Less, kY0, true},
     {kE0, kY1, true},
     {kE0Less, kY0, true},
     {kE1, kY1, false},
     {kE1Less, kY0, false}},
    {{kX0Less, kY1, true},
     {kX0Less, kY0, true},
     {kE0Less, kY1, true},
     {kE0, kY0, true},
     {kE1Less, kY1, false},
     {kE1, kY0, false}},
    {{kE0, kY1, false},
     {kE0Less, kY0, false},
     {kE1, kY1, true},
     {kE1Less, kY0, true},
     {kX1More, kY1, true},
     {kX1More, kY0, true}},
    {{kE0Less, kY1, false},
     {kE0, kY0, false},
     {kE1Less, kY1, true},
     {kE1, kY0, true},
     {kX1, kY1, true},
     {kX1, kY0, true}},
};

// Diagonal bands lean by a full page width between top and bottom, so Build gives them a longer
// way to travel.
bool IsDiagonal(vylGradientDirection direction) {
    return direction == kGradientNE || direction == kGradientSE || direction == kGradientSW ||
           direction == kGradientNW;
}

// The band moves with the progress towards the bottom or the right (s, e, se, ne), against it
// otherwise: its edges are measured from the top or the left either way.
bool MovesForward(vylGradientDirection direction) {
    return direction == kGradientS || direction == kGradientE || direction == kGradientSE ||
           direction == kGradientNE;
}

// The direction given must be the one whose row was picked, since it sets the edges the row's
// corners refer to.
void Build(const Mesh& mesh, vylGradientDirection direction, const Sweep& sweep, D3DCOLOR opaque,
           D3DCOLOR faded, qrDeviceVertex out[kVertexCount]) {
    const float w = sweep.x1 - sweep.x0;
    const float h = sweep.y1 - sweep.y0;
    // At progress 0.25 a band going south uses 0.25 and one going north 0.75, so the latter starts
    // at the far side and comes back.
    const float q = MovesForward(direction) ? sweep.progress : 1.0f - sweep.progress;
    float lead = 0.0f, trail = 0.0f;
    if (IsDiagonal(direction)) {
        // The extra width of travel lets the slanted end clear the page. With w 800 and q 1, lead
        // is 2000 and trail 1600; the end shifted back by w then stands at 800, just at the right
        // side.
        lead = 2.5f * w * q;
        trail = lead - w / 2.0f;
    } else {
        const float length = direction == kGradientN || direction == kGradientS ? h : w;
        // The band is half the page long and starts and ends just outside it. For a length of 600,
        // q 0 gives edges -300 and 0, q 0.5 gives 150 and 450, and q 1 gives 600 and 900. The
        // edges are counted from 0, not from the sweep's x0 or y0.
        lead = 1.5f * length * q;
        trail = lead - length / 2.0f;
    }
    auto value = [&](Coord c) {
        switch (c) {
        case kX0:
            return sweep.x0;
        case kX1:
            return sweep.x1;
        case kY0:
            return sweep.y0;
        case kY1:
            return sweep.y1;
        case kE0:
            return trail;
        case kE1:
            return lead;
        case kX0Less:
            return sweep.x0 - w;
        case kE0Less:
            return trail - w;
        case kE1Less:
            return lead - w;
        case kX1More:
            return sweep.x1 + w;
        }
        // Every Coord has its case above; this only gives the lambda a value on the remaining
        // path.
        return 0.0f;
    };
    for (int i = 0; i < kVertexCount; ++i) {
        const Corner& corner = mesh[i];
        // Resets the whole vertex first, so nothing the caller left in the array survives in the
        // fields not set below.
        out[i] = qrDeviceVertex{};
        out[i].x = value(corner.x);
        out[i].y = value(corner.y);
        out[i].color = corner.opaque ? opaque : faded;
    }
}

} // namespace

void BuildWipe(vylGradientDirection direction, const Sweep& sweep, D3DCOLOR trailing, D3DCOLOR opaque,
               qrDeviceVertex out[kVertexCount]) {
    // The direction indexes the table unchecked, so it must be one of the eight. The two colours
    // arrive in the opposite order to Build's and are swapped here; both are D3DCOLOR, so a mix-up
    // would still compile.
    Build(kWipe[direction], direction, sweep, opaque, trailing, out);
}

void BuildCover(vylGradientDirection direction, const Sweep& sweep, D3DCOLOR opaque, D3DCOLOR clear,
                qrDeviceVertex out[kVertexCount]) {
    // Here the colours already come in Build's order, unlike in BuildWipe.
    Build(kCover[direction], direction, sweep, opaque, clear, out);
}

} // namespace vylGradientBand
