// The running stage, asked of the engine's current application, and its window points in whole
// stage pixels.
#include "story/vylStage.h"

#include <cmath>

#include "app/qrApplication.h"

vylStage* vylStage::GetCurrent() {
    return dynamic_cast<vylStage*>(qrApplication::GetCurrent());
}

qrVector2 vylStage::WindowToScenePixel(int x, int y) const {
    const qrVector2 scene = WindowToScene(x, y);
    return qrVector2{std::trunc(scene.x), std::trunc(scene.y)};
}
