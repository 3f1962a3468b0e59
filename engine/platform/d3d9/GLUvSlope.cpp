// The shared slope of a draw's texture coordinates: each triangle's, solved from its corners in
// window pixels, compared with the first triangle's.
#include "platform/d3d9/GLUvSlope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {

namespace {

// A vertex where the rasteriser sees it, with its texture coordinates.
struct Corner {
    float x = 0.0f, y = 0.0f, w = 1.0f;
    float uv[4] = {};
};

Corner ReadCorner(const std::uint8_t* vertex, const float* m, float halfWidth, float halfHeight,
                  float yDirection) {
    float p[3];
    std::memcpy(p, vertex, sizeof p);
    Corner corner;
    std::memcpy(corner.uv, vertex + 16, sizeof corner.uv);
    const auto clip = [&](int column) {
        return p[0] * m[column] + p[1] * m[4 + column] + p[2] * m[8 + column] + m[12 + column];
    };
    corner.w = clip(3);
    const float w = corner.w != 0.0f ? corner.w : 1.0f;
    corner.x = clip(0) / w * halfWidth;
    corner.y = clip(1) / w * yDirection * halfHeight;
    return corner;
}

// Two slopes agree when they differ by less than a ten-thousandth of the larger: the nudge is a
// 64th of a pixel, so what is left moves a coordinate by far less than a texel's 256th.
bool Agree(float a, float b) {
    return std::fabs(a - b) <= 1e-4f * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

bool GLUvSlope::Measure(GLenum mode, const std::uint8_t* vertices, GLsizei count, std::uint32_t stride,
                        const float* mvp, float halfWidth, float halfHeight, float yDirection) {
    if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_TRIANGLE_FAN) return false;
    const GLsizei triangles = mode == GL_TRIANGLES ? count / 3 : count - 2;
    const auto corner = [&](GLsizei index) {
        return ReadCorner(vertices + static_cast<std::size_t>(index) * stride, mvp, halfWidth, halfHeight,
                          yDirection);
    };
    bool found = false;
    float firstW = 1.0f;
    for (GLsizei t = 0; t < triangles; ++t) {
        const GLsizei a = mode == GL_TRIANGLES ? 3 * t : mode == GL_TRIANGLE_FAN ? 0 : t;
        const GLsizei b = mode == GL_TRIANGLES ? 3 * t + 1 : t + 1;
        const Corner A = corner(a), B = corner(b), C = corner(b + 1);
        if (t == 0) firstW = A.w;
        if (!Agree(A.w, firstW) || !Agree(B.w, firstW) || !Agree(C.w, firstW)) return false;
        const float dx1 = B.x - A.x, dy1 = B.y - A.y, dx2 = C.x - A.x, dy2 = C.y - A.y;
        const float area = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(area) < 1e-6f) continue; // covers no pixel
        for (int i = 0; i < 4; ++i) {
            const float slope = (dx1 * (C.uv[i] - A.uv[i]) - dx2 * (B.uv[i] - A.uv[i])) / area;
            if (!found) {
                perPixel[i] = slope;
            } else if (!Agree(slope, perPixel[i])) {
                return false;
            }
        }
        found = true;
    }
    if (!found) std::fill(std::begin(perPixel), std::end(perPixel), 0.0f);
    return true;
}

} // namespace d3d9
