// The action "actor-rename": a cast member shows a new name from here on (its id, by which
// pages name it, stays). The new name lasts for the story, and saved games keep it.
#pragma once

#include <string>

#include "actions/vylActActorBase.h"
#include "story/vylActionTexts.h"

class vylActActorRename : public vylActionTexts<vylActActorRename>, public vylActActorBase {
public:
    static constexpr const char* kKey = "actor-rename";
    static constexpr const char* kDisplayName = "Rename actor";
    static constexpr const char* kDescription = "Rename an actor";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "actor" and "name".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;
    void OnActorPropertyChanged() override;
    void SetActor(const std::string& name) override;

    const std::string& GetNewName() const { return name_; }

private:
    std::string name_;
    // The member's name before the preview changed it; none while no preview is applied.
    std::string previousName_;
    bool previewed_ = false;
};
