// Helpers of the widget tests: the engine's object types with the story's widgets registered
// over them, and pointer events sent through the input manager as the window sends them.
#pragma once

#include "StoryTestSupport.h"
#include "input/qrInputManager.h"
#include "scene/qrObjectTypeRegistry.h"
#include "widgets/vylSlider.h"

namespace widgettest {

inline void RegisterWidgetTypes() {
    storytest::RegisterObjectTypes();
    auto& types = qrObjectTypeRegistry::Instance();
    types.Register("Slider", &qrObjectTypeRegistry::Registry::CreateDefault<vylSlider>, true);
}

// The pointer moved to (x, y); true when a listener marked it handled.
inline bool MoveTo(int x, int y) {
    return qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
}
inline bool Press(int x, int y) {
    MoveTo(x, y);
    return qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
}
inline bool Release(int x, int y) {
    MoveTo(x, y);
    return qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
}

} // namespace widgettest
