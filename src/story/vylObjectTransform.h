// The placement of a story object as the editing aids move it and record it for undo.
#pragma once

#include "core/qrMath.h"

struct vylObjectTransform {
    qrVector2 position;
    qrVector2 size;
    qrVector2 pivot;
    float scale = 1.0f;
    float rotation = 0.0f; // radians
};
