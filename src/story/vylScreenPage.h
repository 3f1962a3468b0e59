// A page opened over the running story instead of replacing it (a menu, an options panel):
// the story structure builds it into a container of its own above the page and keeps a stack
// of open screens. It adds an enter and leave animation with its time, and an exclusive flag
// (opening it closes every other screen first).
//
// The animations are timed modifiers on the screen's root container (fades, slides by one
// canvas, zooms), linear over the transition time; leaving ends with the root's removal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "story/vylPage.h"

class qrObject;

// How a screen comes in and goes out.
enum vylScreenTransitionType : std::int32_t {
    kScreenNoTransition = 0,
    kScreenSlideUp = 1, // in from one canvas height below, out downward
    kScreenSlideDown = 2,
    kScreenSlideLeft = 3, // in from one canvas width to the right, out to the right
    kScreenSlideRight = 4,
    kScreenFade = 5,
    kScreenFadeZoomIn = 6,  // scale 0.8 to 1 coming in
    kScreenFadeZoomOut = 7, // scale 1.2 to 1 coming in
    kScreenFadeSlideUp = 8,
    kScreenFadeSlideDown = 9,
    kScreenFadeSlideLeft = 10,
    kScreenFadeSlideRight = 11,
    kScreenTransitionCount = 12
};

class vylScreenPage : public vylPage {
public:
    // No animation, 0.5 seconds, not exclusive. The screen's actions stop at their end: the
    // story under an open screen waits until the screen closes.
    vylScreenPage() { GetActionList().SetStopAtEnd(true); }

    // The page, then "transition", "transition-time" (0 when missing) and "exclusive".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) const override;
    int GetPageKind() const override { return 1; }
    // "Screen" (name, comment, exclusive), "Transition" (type, time) and "Events".
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Builds the screen's objects into the root, as many as make at most `room` scene objects
    // (the rest are left out), plays the enter animation and resolves the background.
    void Open(qrObject* root, std::size_t room);
    // Once it stands: prepares the page scripts and fires OnEnter, then OnCreate to the objects.
    void Enter();
    // OnDestroy to the objects, OnExit, and the objects of its own layers let go of their live
    // instances (which stay under the root that the story structure animates away or deletes);
    // those of its shared layers the story structure gives the drawings below.
    void Close();
    // The animation's modifiers on the root (each replacing one of its key), then the root
    // updated once by 0 seconds so its first frame shows the start. Null does nothing.
    void PlayEnterTransition(qrObject* root);
    // Ends with the root's removal from its parent when the time is up. Null does nothing.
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
