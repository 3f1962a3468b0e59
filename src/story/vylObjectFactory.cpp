// The object factory.
#include "story/vylObjectFactory.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylObject.h"

namespace {

bool IsSceneObjectElement(const qrXML* element) {
    return element && element->HasElement() && qrObjectTypeRegistry::IsRegistered(element->GetName());
}
} // namespace

// The type name is checked before anything is allocated, so an element of an unregistered type
// costs no object. A failed load destroys the half-loaded object on return.
std::unique_ptr<vylObject> vylObjectFactory::CreateStoryObject(qrXML* element, bool build) const {
    if (!IsSceneObjectElement(element)) return nullptr;
    auto object = std::make_unique<vylObject>();
    if (!object->Load(element)) return nullptr;
    if (build) object->CreateInstance(true);
    return object;
}

std::unique_ptr<qrObject> vylObjectFactory::CreateSceneObject(qrXML* element) const {
    if (!IsSceneObjectElement(element)) return nullptr;
    // Owned before Load runs, so a failed load deletes it; the null test covers a registry that
    // makes nothing for the name.
    std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(element->GetName()));
    if (!object || !object->Load(element)) return nullptr;
    return object;
}
