// A rectangle in any orientation, for the separating-axis overlap test between an object's
// rotated outline and a selection rectangle: four corners (top-left, top-right, bottom-right,
// bottom-left), and per axis its direction divided by its squared length and the projection
// of the first corner, so the rectangle itself projects onto [origin, origin + 1].
#pragma once

#include <array>

#include "core/qrMath.h"

struct vylOrientedRect {
    std::array<qrVector2, 4> corners{};
    std::array<qrVector2, 2> axes{};
    std::array<float, 2> origins{};

    // Corners from an axis-aligned rectangle.
    static vylOrientedRect FromRect(const qrRectF& rect);
    void ComputeAxes();
    // False when an axis of `a` separates `b` from it.
    static bool OverlapsOneWay(const vylOrientedRect& a, const vylOrientedRect& b);
    // Both ways: no axis of either separates them. The axes must be computed.
    static bool Overlaps(const vylOrientedRect& a, const vylOrientedRect& b) {
        return OverlapsOneWay(a, b) && OverlapsOneWay(b, a);
    }
};
