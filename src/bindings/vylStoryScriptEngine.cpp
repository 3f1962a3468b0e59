// The story's bindings in their registration order; leans on the script runtime, the stage and
// the project's canvas.
#include "bindings/vylStoryScriptEngine.h"

#include <angelscript.h>

#include "bindings/ASGlobal.h"
#include "bindings/ASObject.h"
#include "bindings/ASObjectTypes.h"
#include "bindings/ASStoryTypes.h"
#include "core/StringUtils.h"
#include "script/ASSetup.h"
#include "story/vylProjectManager.h"
#include "story/vylStage.h"

using namespace AngelScript;

vylStoryScriptEngine::vylStoryScriptEngine(const vylStage* stage) : stage_(stage) {}

void vylStoryScriptEngine::RegisterInterface(asIScriptEngine* engine) {
    vylAngelScriptEngine::RegisterInterface(engine);
    RegisterScriptObject(engine);
    RegisterObjectTypeBindings(engine);
    RegisterSceneLayerBindings(engine);
    RegisterSceneBindings(engine);
    RegisterStoryBindings(engine);
    RegisterCameraBindings(engine);
    RegisterGlobalBindings(engine);
    // Their methods work on the story application: the instances hold nothing.
    AS_CHECK(engine->RegisterGlobalProperty("__Novel Novel", &novelInstance_));
    AS_CHECK(engine->RegisterGlobalProperty("__Camera Camera", &cameraInstance_));
}

// The pointer for GetMousePosition, in the whole scene pixels the mouse events are told too;
// without a stage the stage is taken as unscaled and centred.
void vylStoryScriptEngine::WindowToScene(int x, int y, int& sceneX, int& sceneY) const {
    if (stage_) {
        const qrVector2 scene = stage_->WindowToScenePixel(x, y);
        // Scripts give the stage its scale: a pointer scaled past every pixel stops at the reach.
        sceneX = TruncateToPixels(scene.x);
        sceneY = TruncateToPixels(scene.y);
        return;
    }
    const vylProjectManager* project = vylProjectManager::Instance();
    sceneX = x + project->GetCanvasWidth() / 2;
    sceneY = y + project->GetCanvasHeight() / 2;
}
