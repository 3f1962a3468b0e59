// Scene objects by type name: the name of an object's XML element is the key under which a
// creator of its class is registered. Everything that builds objects from XML goes through it
// (children, catalog templates, story objects, set states). Keys are exact and
// case-sensitive; a creator makes the object with no parent and an empty name, owned by the
// caller. The engine registers its classes once, when the application is constructed
// (app/qrEngineObjectTypes.h); the story layer adds its own afterwards.
#pragma once

#include <string>

#include "core/qrFactoryRegistry.h"

class qrObject;

class qrObjectTypeRegistry {
public:
    using Registry = qrFactoryRegistry<qrObject>;

    // The one registry of the process (lives until exit).
    static Registry& Instance();

    // False for an empty or known key (the registry is unchanged); else T is created by it.
    template <class T>
    static bool RegisterType(const std::string& key) {
        return Instance().RegisterType<T>(key);
    }
    // A new, unloaded object; null for a key that is not registered.
    static qrObject* Create(const std::string& type) { return Instance().Create(type); }
    static bool IsRegistered(const std::string& type) { return Instance().IsRegistered(type); }
};
