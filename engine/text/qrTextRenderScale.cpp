// The text render scale: one float for the process, read on the window's thread.
#include "text/qrTextRenderScale.h"

#include "scene/qrObject.h"

namespace {
float g_scale = 1.0f;
} // namespace

float qrTextRenderScale::Get() {
    return g_scale;
}

void qrTextRenderScale::Set(float scale) {
    g_scale = scale;
}

float qrTextRenderScale::OnScreen(const qrObject& object) {
    return object.GetWorldScale() * g_scale;
}
