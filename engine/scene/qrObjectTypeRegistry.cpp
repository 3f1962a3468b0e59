// The object-type registry, the engine's registrations and the asset catalog's way into it.
#include "scene/qrObjectTypeRegistry.h"

#include "assets/qrAssetSceneHooks.h"
#include "scene/qrContainer.h"

namespace {

// A catalog template (a "Button", a "Menu" ...) built into a new object; null when the type is
// unknown or the definition does not load.
qrObject* CreateFromDefinition(const std::string& type, qrXML* definition) {
    qrObject* object = qrObjectTypeRegistry::Create(type);
    if (!object) return nullptr;
    if (!object->Load(definition)) {
        delete object;
        return nullptr;
    }
    return object;
}

} // namespace

qrObjectTypeRegistry::Registry& qrObjectTypeRegistry::Instance() {
    static Registry registry;
    return registry;
}

void RegisterEngineObjectTypes() {
    qrObjectTypeRegistry::RegisterType<qrContainer>("Group");

    qrAssetSceneHooks& hooks = AssetSceneHooks();
    hooks.isObjectTypeRegistered = &qrObjectTypeRegistry::IsRegistered;
    hooks.createObject = &CreateFromDefinition;
}
