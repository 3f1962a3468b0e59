// "ShowDialogue": the object shows the paragraphs of the dialogue (an agent of the dialogue role),
// tinted with the speaking actor's colour unless "actor-color" is "false".
#pragma once

#include <string>

#include "widgets/vylTraitStoryAgent.h"

class vylTraitDialogueAgent : public vylTraitStoryAgent {
public:
    static inline const std::string kKey = "ShowDialogue";
    static inline const std::string kDisplayName = "Show dialogue/paragraph";

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    vylAgentRole AgentRole() const override { return vylAgentRole::kDialogue; }
    // "actor-color" (true when absent); no "Expose" entries.
    bool Load(qrXML* cursor) override;
    // "actor-color" only when off.
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    bool UsesActorColor() const { return actorColor_; }
    void SetActorColor(bool on) { actorColor_ = on; }

private:
    bool actorColor_ = true;
};
