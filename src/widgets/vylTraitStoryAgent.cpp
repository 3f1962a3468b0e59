// Story agents.
#include "widgets/vylTraitStoryAgent.h"

#include "story/vylScene.h"
#include "story/vylStoryManager.h"

void vylTraitStoryAgent::OnAttach(qrObject* target, bool) {
    // An earlier registration is undone first, while target_ still holds the object it was made
    // for.
    Leave();
    target_ = target;
    if (!target) return;
    vylStoryManager* story = vylStoryManager::Current();
    vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    if (!scene) return;
    scene->RegisterAgent(AgentRole(), target);
    scene_ = scene;
    // The raw scene pointer says nothing about the scene's end; GetScene tests this watch before
    // handing it out.
    sceneLifetime_ = scene->GetLifetime().Watch();
}

void vylTraitStoryAgent::OnDetach(qrObject*) {
    Leave();
    target_ = nullptr;
}

vylScene* vylTraitStoryAgent::GetScene() const {
    return sceneLifetime_.expired() ? nullptr : scene_;
}

void vylTraitStoryAgent::Leave() {
    // Once the scene is gone GetScene gives null and there is nothing to unregister from.
    if (vylScene* scene = GetScene()) scene->UnregisterAgent(target_);
    scene_ = nullptr;
    sceneLifetime_.reset();
}
