// A page opened over the running story instead of replacing it (a menu, an options panel):
// the story structure builds it into a container of its own above the page and keeps a stack
// of open screens. It adds an enter and leave animation with its time, and an exclusive flag
// (opening it closes every other screen first).
//
// The animations themselves, and the screen's own property sheet, come with the screens of
// the story widgets; until then PlayEnterTransition and PlayLeaveTransition attach nothing.
#pragma once

#include <cstdint>

#include "story/vylPage.h"

class qrObject;

class vylScreenPage : public vylPage {
public:
    // No animation, 0.5 seconds, not exclusive.
    vylScreenPage() = default;

    // The page, then "transition", "transition-time" (0 when missing) and "exclusive".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) const override;
    int GetPageKind() const override { return 1; }

    // Builds the screen's objects into the root, plays the enter animation, resolves the
    // background, prepares the page scripts and fires OnEnter, then OnCreate to the objects.
    void Open(qrObject* root);
    // OnDestroy to the objects, OnExit, and the objects let go of their live instances (which
    // stay under the root that the story structure animates away or deletes).
    void Close();
    void PlayEnterTransition(qrObject* root);
    // Ends with the root's removal from its parent when the time is up.
    void PlayLeaveTransition(qrObject* root);

    std::int32_t GetTransitionType() const { return transition_; }
    void SetTransitionType(std::int32_t type) { transition_ = type; }
    float GetTransitionTime() const { return transitionTime_; }
    void SetTransitionTime(float time) { transitionTime_ = time; }
    bool IsExclusive() const { return exclusive_; }
    void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
    // A type is set and the time is above 0.
    bool HasAnimation() const { return transition_ != 0 && transitionTime_ > 0.0f; }

private:
    std::int32_t transition_ = 0;
    float transitionTime_ = 0.5f;
    bool exclusive_ = false;
};
