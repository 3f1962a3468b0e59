// How far a draw's texture coordinates move per window pixel along GL's y, when every triangle of
// the draw moves them alike. The device nudges geometry on bottom-first targets and reads texture
// coordinates where they were before the nudge; with one slope for the whole draw it moves them
// back once per draw in the vertex shader, instead of every fragment taking their derivative
// (which, on a software rasteriser, costs a frame of large pictures a seventh of its time).
// Leans on the device's vertex layout: position 3 floats, colour, then the two coordinate sets.
#pragma once

#include <cstdint>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

struct GLUvSlope {
    // Change per pixel up GL's window y: u and v of set 0, then of set 1.
    float perPixel[4] = {};

    // The slope the triangles the draw makes all share; false when they do not, when the draw
    // is not of triangles, or when its projection divides by a depth that varies. `mvp` is the
    // row-vector matrix the vertex shader applies (16 floats, row-major); the viewport is half
    // its size in pixels, `yDirection` what the shader multiplies clip-space y by.
    bool Measure(GLenum mode, const std::uint8_t* vertices, GLsizei count, std::uint32_t stride,
                 const float* mvp, float halfWidth, float halfHeight, float yDirection);
};

} // namespace d3d9
