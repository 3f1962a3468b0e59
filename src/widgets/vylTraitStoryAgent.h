// The base of the story agents: traits that enter their object into the current scene's list
// of agents under a role (dialogue text, speaker name, portrait), where the dialogue
// action looks for the objects that show a paragraph. An agent leaves the list of the scene it
// joined (not whatever scene is current when it goes), and only while that scene exists.
#pragma once

#include <memory>

#include "story/vylSceneAgent.h"
#include "widgets/vylObjectTrait.h"

class vylScene;

class vylTraitStoryAgent : public vylObjectTrait {
public:
    // Joins the current scene's agents, when there is a current scene.
    void OnAttach(qrObject* target, bool restoring) override;
    // Leaves the scene it joined.
    void OnDetach(qrObject* target) override;
    virtual vylAgentRole AgentRole() const = 0;

    qrObject* GetTarget() const { return target_; }
    // The scene it joined, while that scene exists; else null.
    vylScene* GetScene() const;

private:
    void Leave();

    qrObject* target_ = nullptr;
    vylScene* scene_ = nullptr;
    std::weak_ptr<const void> sceneLifetime_;
};
