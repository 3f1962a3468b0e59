// The script handles of the story structure ("__Scene", "SceneLayer", "Page", "Chapter",
// "ScreenPage") and the registration steps of these types, of the story ("__Novel") and of the
// camera ("__Camera"). The handles hold their objects weakly (ASWeakHandle).
#pragma once

#include "script/ASWeakHandle.h"

class vylChapter;
class vylPage;
class vylScene;
class vylSceneLayer;
class vylScreenPage;

using ASSceneHandle = ASWeakHandle<vylScene>;
using ASLayerHandle = ASWeakHandle<vylSceneLayer>;
using ASPageHandle = ASWeakHandle<vylPage>;
using ASChapterHandle = ASWeakHandle<vylChapter>;
using ASScreenHandle = ASWeakHandle<vylScreenPage>;

void RegisterSceneLayerBindings(AngelScript::asIScriptEngine* engine);
void RegisterSceneBindings(AngelScript::asIScriptEngine* engine);
void RegisterPageBindings(AngelScript::asIScriptEngine* engine);
void RegisterChapterBindings(AngelScript::asIScriptEngine* engine);
void RegisterPageChapterLink(AngelScript::asIScriptEngine* engine);
void RegisterScreenPageBindings(AngelScript::asIScriptEngine* engine);
// The page, chapter and screen types, then "__Novel".
void RegisterStoryBindings(AngelScript::asIScriptEngine* engine);
void RegisterCameraBindings(AngelScript::asIScriptEngine* engine);
