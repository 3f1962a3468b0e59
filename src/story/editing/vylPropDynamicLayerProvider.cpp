// Layer choices from the current scene.
#include "story/editing/vylPropDynamicLayerProvider.h"

#include "story/editing/vylPropDynamicObjectProvider.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

// Offers the current scene's layers by name and looks the chosen name up again to class it. Both
// methods fetch the scene anew, so no scene pointer is kept between calls.
void vylPropDynamicLayerProvider::Populate() {
    ClearChoices();
    const vylScene* scene = vylPropDynamicObjectProvider::CurrentScene();
    if (!scene) return;
    AddChoice("(None)", "");
    for (unsigned i = 0; i < scene->GetLayerCount(); ++i)
        if (const vylSceneLayer* layer = scene->GetLayerByIndex(i))
            AddChoice(layer->GetName(), layer->GetName());
}

// The null test guards IsShared, so a name that no layer bears ends as "Layer".
std::string vylPropDynamicLayerProvider::ValueText(const std::string& choice) const {
    const vylScene* scene = vylPropDynamicObjectProvider::CurrentScene();
    if (!scene || choice == "(None)") return {};
    const vylSceneLayer* layer = scene->GetLayer(choice);
    return layer && layer->IsShared() ? "Global" : "Layer";
}
