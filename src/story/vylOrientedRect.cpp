// The oriented rectangle's axes and overlap test.
#include "story/vylOrientedRect.h"

#include <algorithm>

namespace {
float Dot(const qrVector2& a, const qrVector2& b) {
    return a.x * b.x + a.y * b.y;
}
} // namespace

vylOrientedRect vylOrientedRect::FromRect(const qrRectF& rect) {
    vylOrientedRect result;
    result.corners = {qrVector2{rect.left, rect.top}, qrVector2{rect.right, rect.top},
                      qrVector2{rect.right, rect.bottom}, qrVector2{rect.left, rect.bottom}};
    return result;
}

void vylOrientedRect::ComputeAxes() {
    axes[0] = qrVector2{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    axes[1] = qrVector2{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
    for (int i = 0; i < 2; ++i) {
        const float lengthSquared = Dot(axes[i], axes[i]);
        // A rectangle without extent along an axis keeps a zero axis: everything projects to 0
        // there and only the other rectangle's axes can separate.
        if (lengthSquared > 0.0f) axes[i] = qrVector2{axes[i].x / lengthSquared, axes[i].y / lengthSquared};
        origins[i] = Dot(axes[i], corners[0]);
    }
}

bool vylOrientedRect::OverlapsOneWay(const vylOrientedRect& a, const vylOrientedRect& b) {
    for (int i = 0; i < 2; ++i) {
        float low = Dot(b.corners[0], a.axes[i]);
        float high = low;
        for (int c = 1; c < 4; ++c) {
            const float t = Dot(b.corners[c], a.axes[i]);
            low = std::min(low, t);
            high = std::max(high, t);
        }
        if (low > a.origins[i] + 1.0f || high < a.origins[i]) return false;
    }
    return true;
}
