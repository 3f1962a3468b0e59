// Stepping through an animation's frames: forwards, looping, or forwards and back.
#include "scene/objects/qrAnimationState.h"

#include "assets/qrAnimation.h"
#include "assets/qrAssetManager.h"
#include "core/StringUtils.h"
#include "core/qrXML.h"

// Steps a frame index through a sequence as time accumulates, and raises frameChanged when the
// picture may need refreshing. SetAnimation takes a use of the animation, which the next
// SetAnimation or the destructor gives back. TakeSequence caches the texture and frame count;
// Update and GetFrameRect check the index against that count before reading a frame.
qrAnimationState::~qrAnimationState() {
    if (animation && qrAssetManager::Exists()) qrAssetManager::Instance()->ReleaseRef(animation);
}

// Leaves time and frame alone, so both callers rewind those themselves.
void qrAnimationState::TakeSequence(qrAnimationSequence* newSequence) {
    sequence = newSequence;
    reverse = 0;
    sequenceTexture = sequence ? sequence->GetTexture() : nullptr;
    frameCount = sequence ? static_cast<int>(sequence->frames.size()) : 0;
}

void qrAnimationState::SetAnimation(qrAnimation* newAnimation) {
    time = 0.0f;
    frame = 0;
    frameCount = 0;
    frameChanged = true;
    atEnd = false;
    // Letting go during shutdown must not bring the asset manager back.
    if (newAnimation || qrAssetManager::Exists()) {
        qrAssetManager* assets = qrAssetManager::Instance();
        // The new use is taken before the old one is released, so setting the same animation again
        // cannot drop its last use in between.
        assets->AddRef(newAnimation);
        assets->ReleaseRef(animation);
    }
    animation = newAnimation;
    if (animation) {
        TakeSequence(animation->GetDefaultSequence());
    } else {
        sequence = nullptr;
        sequenceTexture = nullptr;
    }
}

void qrAnimationState::SetSequence(const std::string& name) {
    if (!animation) return;
    qrAnimationSequence* found = animation->FindSequence(name);
    TakeSequence(found ? found : animation->GetDefaultSequence());
    time = 0.0f;
    frame = 0;
    frameChanged = true;
    atEnd = false;
}

void qrAnimationState::Play() {
    reverse = 0;
    if (!playing && sequence) playing = true;
}

void qrAnimationState::Update(float dt) {
    if (!animation || !sequence || !playing) return;
    // Catches an index beyond the sequence, for instance from Load. An empty sequence also stops
    // here, since 0 >= 0, and its frames are never indexed.
    if (frame >= frameCount) {
        frame = 0;
        return;
    }
    time += dt;
    const float frameTime = frame >= 0 ? sequence->frames[static_cast<std::size_t>(frame)].time : 0.0f;
    // Also keeps the division below from dividing by zero; a negative frame gets a time of 0 and
    // ends here too.
    if (frameCount < 2 || frameTime == 0.0f) {
        playing = false;
        frame = 0;
        return;
    }
    if (time < frameTime) return;

    // Frame times come from content: a tiny one makes a huge step, which saturates (and the
    // frame is brought back into range below).
    const int steps = TruncateToInt(time / frameTime);
    frameChanged = true;
    // The sum is taken in double because a saturated step added to frame could overflow an int.
    const double step = reverse == 1 ? -static_cast<double>(steps) : steps;
    frame = TruncateToInt(frame + step);
    // The remainder is not carried over: with a frame time of 0.5 and 1.25 elapsed, two steps are
    // taken and 0.25 is dropped.
    time = 0.0f;

    if (reverse == 0 && frame >= frameCount) {
        if (!sequence->loop) {
            frame = frameCount - 1;
            atEnd = true;
            playing = false;
            return;
        }
        // With 4 frames, a step from 3 to 4 either turns round, back at frame 3, or wraps to 0.
        if (sequence->reverse) {
            reverse = 1;
            frame -= 1;
        } else {
            frame -= frameCount;
        }
    } else if (reverse == 1 && frame <= 0) {
        if (!sequence->loop) atEnd = true;
        reverse = 0;
        frame = 1;
    }
    if (frame < 0) frame = 0;
    // A big step can still be outside after one wrap: with 4 frames, 9 becomes 5 and is held at 3.
    if (frame >= frameCount) frame = frameCount - 1;
}

bool qrAnimationState::GetFrameRect(qrRect& out) const {
    if (!sequence || frame < 0 || frame >= frameCount) return false;
    out = sequence->frames[static_cast<std::size_t>(frame)].rect;
    return true;
}

// Reading clears the flag, so a second caller would miss the change.
bool qrAnimationState::ConsumeFrameChanged() {
    if (!frameChanged) return false;
    frameChanged = false;
    return true;
}

// Set the animation first, since SetAnimation and SetSequence rewind the time and frame restored
// here.
void qrAnimationState::Load(qrXML* cursor) {
    if (!cursor) return;
    if (cursor->HasAttribute("reverse")) reverse = cursor->ReadBool("reverse", false) ? 1 : 0;
    if (cursor->HasAttribute("counter")) time = cursor->ReadFloat("counter", 0.0f);
    if (cursor->HasAttribute("frame")) frame = cursor->ReadInt("frame", 0);
    if (cursor->HasAttribute("animating")) playing = cursor->ReadBool("animating", false);
    if (cursor->HasAttribute("at-end")) atEnd = cursor->ReadBool("at-end", false);
    frameChanged = true;
}

void qrAnimationState::Save(qrXML* cursor) const {
    if (!cursor) return;
    cursor->WriteBool("animating", playing);
    cursor->WriteFloat("counter", time);
    cursor->WriteInt("frame", frame);
    cursor->WriteBool("reverse", reverse == 1);
    cursor->WriteBool("at-end", atEnd);
}
