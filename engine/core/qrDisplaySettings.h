// The display settings the host reads at start-up ("Config.xml") and hands to the engine:
// canvas size, clear colour, full screen, vertical sync and the no-fit flag. Defaults are those
// of a fresh installation.
#pragma once

#include "core/qrColor.h"

class qrXML;

struct qrDisplaySettings {
    int width = 800;
    int height = 600;
    qrColor clearColor; // opaque black
    bool fullscreen = false;
    bool vsync = true;
    bool noFit = false;

    // From the attributes of the element under the cursor (the file's root, whatever its name):
    // "Resolution" (width,height; a size that is not positive both ways is refused with a
    // warning and the current one kept), "Fullscreen" (absent: false), "VSync" (absent: true).
    // The clear colour and the no-fit flag are not in the file. False for a null cursor or one
    // without an element.
    bool Read(const qrXML* xml);
};
