// The object-type registry and the engine's registrations.
#include "scene/qrObjectTypeRegistry.h"

#include "scene/qrContainer.h"

qrObjectTypeRegistry::Registry& qrObjectTypeRegistry::Instance() {
    static Registry registry;
    return registry;
}

void RegisterEngineObjectTypes() {
    qrObjectTypeRegistry::RegisterType<qrContainer>("Group");
}
