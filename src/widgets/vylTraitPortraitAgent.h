// "Portrait": a state object that shows one actor's portrait (an agent of the portrait role). The
// dialogue action puts it into the state that fits the paragraph and shows it when that actor
// speaks; attached while a story plays, it starts hidden.
#pragma once

#include <string>

#include "widgets/vylTraitStoryAgent.h"

class vylTraitPortraitAgent : public vylTraitStoryAgent {
public:
    static inline const std::string kKey = "Portrait";
    static inline const std::string kDisplayName = "Portrait";

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "StateObject"); }
    vylAgentRole AgentRole() const override { return vylAgentRole::kPortrait; }
    void OnAttach(qrObject* target, bool restoring) override;
    // "actor" (empty when absent); no "Expose" entries.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    // "Actor": a read-only choice of the cast.
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    const std::string& GetActor() const { return actor_; }
    void SetActor(const std::string& actor) { actor_ = actor; }

private:
    std::string actor_;
};
