// The action "actor-leave": a cast member walks off. Its OnDestroy event runs, then its picture
// may fade out or slide away over "time" seconds while the actor already counts as gone (a new
// entrance builds a fresh object); with "wait" the story waits for it. Leans on the cast, the
// scene and the scene modifiers.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylWaitAction.h"
#include "story/vylActionTexts.h"

class vylActActorLeave : public vylActionTexts<vylActActorLeave, vylWaitAction> {
public:
    static constexpr const char* kKey = "actor-leave";
    static constexpr const char* kDisplayName = "Withdraw actor";
    static constexpr const char* kDescription = "Withdraw an actor from the scene";

    enum Direction { kToLeft = 0, kToRight = 1, kToTop = 2, kToBottom = 3 };

    // Half a second, not waiting.
    vylActActorLeave();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // A leave that was waiting when the game was saved is over.
    void Resume() override;
    bool ApplyPreview(bool editing) override;
    std::string GetCaption() const override;
    // Tells the property-change notifier about the action.
    virtual void NotifyChanged();

    const std::string& GetActor() const { return actor_; }
    float GetDistance() const { return distance_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kLast; }

    static void OnActorChosen(qrProperty* property, void* user);

    std::string actor_;
    bool fade_ = false;
    bool slide_ = false;
    std::int32_t direction_ = kToLeft;
    float distance_ = 100.0f;
};
