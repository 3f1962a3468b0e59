// Builds story objects and scene objects from XML elements named by a registered scene-object
// type. Stateless; one for the process, deleted when the story application shuts down.
#pragma once

#include <memory>

#include "core/qrSingleton.h"

class qrObject;
class qrXML;
class vylObject;

class vylObjectFactory : public qrSingleton<vylObjectFactory> {
public:
    // A story object loaded from the element (with its live object built when asked; scripts
    // are not bound). Null for null, an unregistered type or a failed load.
    std::unique_ptr<vylObject> CreateStoryObject(qrXML* element, bool build) const;
    // A scene object loaded from the element; null for null, an unregistered type or a failed
    // load.
    std::unique_ptr<qrObject> CreateSceneObject(qrXML* element) const;

private:
    friend class qrSingleton<vylObjectFactory>;
    vylObjectFactory() = default;
    ~vylObjectFactory() = default;
};
