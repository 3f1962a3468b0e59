// The small value types every layer shares: float vectors, integer points and rectangles, float
// rectangles.
// Plain aggregates; conversions between them and text live in StringUtils.
#pragma once

struct qrVector2 {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const qrVector2&) const = default;
};

struct qrVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const qrVector3&) const = default;
};

struct qrVector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const qrVector4&) const = default;
};

struct qrPoint {
    int x = 0;
    int y = 0;

    bool operator==(const qrPoint&) const = default;
};

struct qrRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    qrRect() = default;
    // From a position and a size: right = x + width, bottom = y + height.
    qrRect(int x, int y, int width, int height) : left(x), top(y), right(x + width), bottom(y + height) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const qrRect&) const = default;
};

// A float rectangle: texture-coordinate ranges and gradient areas.
struct qrRectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const qrRectF&) const = default;
};
