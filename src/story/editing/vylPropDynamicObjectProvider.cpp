// Object choices from the current scene.
#include "story/editing/vylPropDynamicObjectProvider.h"

#include <list>

#include "story/vylObject.h"
#include "story/vylScene.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"

// Reaches the current scene through the story host and lists its objects that pass filter_. A
// choice carries just a name, so ValueText looks the object up again in whatever scene is current
// by then.
vylScene* vylPropDynamicObjectProvider::CurrentScene() {
    vylStoryHost* application = vylStoryHost::GetCurrent();
    return application ? application->GetStoryManager().GetCurrentScene() : nullptr;
}

void vylPropDynamicObjectProvider::Populate() {
    ClearChoices();
    const vylScene* scene = CurrentScene();
    if (!scene) return;
    AddChoice("(None)", "");
    std::list<vylObject*> objects;
    scene->CollectObjects(filter_, objects);
    for (const vylObject* object : objects)
        AddChoice(object->GetName(), object->GetName());
}

// A choice listed for one scene can therefore give an empty text after another becomes current.
std::string vylPropDynamicObjectProvider::ValueText(const std::string& choice) const {
    const vylScene* scene = CurrentScene();
    const vylObject* object = scene ? scene->FindObject(choice) : nullptr;
    return object ? object->GetTypeName() : std::string();
}
