// The story's script engine: the script runtime with what scripts see of the story registered
// after the value types (objects and their types, scene layers, the scene, the story as "Novel",
// the camera as "Camera", the globals), and the pointer read through the stage's fit to the
// window and its view offset.
#pragma once

#include "script/vylAngelScriptEngine.h"

class vylStage;

class vylStoryScriptEngine : public vylAngelScriptEngine {
public:
    // Without a stage the stage is taken as unscaled and centred.
    explicit vylStoryScriptEngine(const vylStage* stage);

protected:
    void RegisterInterface(AngelScript::asIScriptEngine* engine) override;
    void WindowToScene(int x, int y, int& sceneX, int& sceneY) const override;

private:
    const vylStage* stage_;
    // The instances behind the script globals "Novel" and "Camera": they hold nothing, their
    // methods work on the story application.
    char novelInstance_ = 0;
    char cameraInstance_ = 0;
};
