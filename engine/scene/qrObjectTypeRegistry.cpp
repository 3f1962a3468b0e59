// The one object-type registry of the process.
#include "scene/qrObjectTypeRegistry.h"

qrObjectTypeRegistry::Registry& qrObjectTypeRegistry::Instance() {
    static Registry registry;
    return registry;
}
