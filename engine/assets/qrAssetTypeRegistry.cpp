// The asset-type registry and the scene hooks it answers through.
#include "assets/qrAssetTypeRegistry.h"

#include "assets/qrAnimation.h"
#include "assets/qrAssetSceneHooks.h"
#include "assets/qrAudio.h"
#include "assets/qrBitmapFont.h"
#include "assets/qrScript.h"
#include "assets/qrShape.h"
#include "assets/qrTexture.h"

// Holds the process's one asset-type registry and one set of scene hooks, each a function-local
// static built on first call, so start-up code can reach them in whatever order it runs. The free
// functions forward to the registry, except the object-type question, which goes to the installed
// hook.
qrAssetTypeRegistryType& qrAssetTypeRegistry() {
    static qrAssetTypeRegistryType registry;
    return registry;
}

qrAssetSceneHooks& AssetSceneHooks() {
    static qrAssetSceneHooks hooks;
    return hooks;
}

void RegisterEngineAssetTypes() {
    RegisterAssetType("Texture", &qrTexture::Create, false);
    RegisterAssetType("Audio", &qrAudio::Create, false);
    RegisterAssetType("Font", &qrBitmapFont::Create, false);
    RegisterAssetType("Animation", &qrAnimation::Create, false);
    RegisterAssetType("Script", &qrScript::Create, false);
    RegisterAssetType("Shape", &qrShape::Create, false);
}

bool RegisterAssetType(const std::string& key, qrAssetTypeRegistryType::Creator creator, bool replace) {
    return qrAssetTypeRegistry().Register(key, creator, replace);
}

qrResource* CreateAssetByType(const std::string& type) {
    return qrAssetTypeRegistry().Create(type);
}

bool IsAssetTypeRegistered(const std::string& type) {
    return qrAssetTypeRegistry().IsRegistered(type);
}

bool IsObjectTypeRegistered(const std::string& type) {
    const auto& hook = AssetSceneHooks().isObjectTypeRegistered;
    // An empty std::function tests false, so before the hook is installed this answers false
    // instead of throwing std::bad_function_call.
    return hook && hook(type);
}
