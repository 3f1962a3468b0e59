// The display settings the host reads at start-up ("Config.xml") and hands to the engine:
// canvas size, clear colour, full screen, vertical sync and the no-fit flag. Defaults are those
// of a fresh installation.
#pragma once

#include "core/qrColor.h"

struct qrDisplaySettings {
    int width = 800;
    int height = 600;
    qrColor clearColor; // opaque black
    bool fullscreen = false;
    bool vsync = true;
    bool noFit = false;
};
