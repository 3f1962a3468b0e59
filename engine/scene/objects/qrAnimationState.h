// The frame-animation playback record every image carries: which animation and sequence, the
// current frame and how long it has shown, the direction, and whether it plays or reached its
// end. Holds one use of the animation; the sequence holds its own texture's use.
#pragma once

#include <string>

#include "core/qrMath.h"

class qrAnimation;
class qrAnimationSequence;
class qrTexture;
class qrXML;

class qrAnimationState {
public:
    qrAnimationState() = default;
    ~qrAnimationState();
    qrAnimationState(const qrAnimationState&) = delete;
    qrAnimationState& operator=(const qrAnimationState&) = delete;

    // Rewinds to the first frame of the animation's default sequence; playing is unchanged.
    void SetAnimation(qrAnimation* newAnimation);
    // The sequence of that exact name, else the default one; rewinds; playing is unchanged.
    void SetSequence(const std::string& name);
    // Resumes (forwards) where it stands; nothing without a sequence.
    void Play();
    void Update(float dt);
    // The current frame's rectangle in texels; false without one.
    bool GetFrameRect(qrRect& out) const;
    // Whether the frame, sequence or animation changed since the last call.
    bool ConsumeFrameChanged();

    // "reverse", "counter", "frame", "animating", "at-end", each only when present.
    void Load(qrXML* cursor);
    void Save(qrXML* cursor) const;

    qrAnimation* animation = nullptr;
    qrAnimationSequence* sequence = nullptr;
    qrTexture* sequenceTexture = nullptr;
    int reverse = 0;
    float time = 0.0f;
    int frame = 0;
    bool frameChanged = false;
    int frameCount = 0;
    bool playing = false;
    bool atEnd = false;

private:
    void TakeSequence(qrAnimationSequence* newSequence);
};
