// The story's bindings in their registration order; leans on the script runtime, the stage and
// the project's canvas.
#include "bindings/vylStoryScriptEngine.h"

#include <angelscript.h>

#include "bindings/ASGlobal.h"
#include "bindings/ASObject.h"
#include "bindings/ASObjectTypes.h"
#include "bindings/ASStoryTypes.h"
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

void vylStoryScriptEngine::WindowToScene(int x, int y, int& sceneX, int& sceneY) const {
    // Through the stage's fit to the window and the view's offset; without a stage the stage is
    // taken as unscaled and centred.
    const qrVector2 offset = stage_ ? stage_->GetViewOffset() : qrVector2{0.0f, 0.0f};
    const float scale = stage_ ? stage_->GetStageScale() : 1.0f;
    const vylProjectManager* project = vylProjectManager::Instance();
    const int canvasWidth = project->GetCanvasWidth();
    const int canvasHeight = project->GetCanvasHeight();
    sceneX =
        static_cast<int>((static_cast<float>(x) - offset.x) / scale + static_cast<float>(canvasWidth / 2));
    sceneY =
        static_cast<int>((static_cast<float>(y) - offset.y) / scale + static_cast<float>(canvasHeight / 2));
}
