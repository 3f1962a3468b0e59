// One running page transition: its duration, its progress and half-time phase, its colour and
// the two captured pages (the outgoing one from the start; the incoming one from the start or
// from half time, as the kind of transition needs). The pages are wrapped as textures over the
// transition renderer's render targets, never copied, so they show whatever the targets hold
// when drawn. Concrete transitions draw themselves in stage pixels (origin at the stage's
// top-left corner, y downward). Leans on the render targets and the asset textures.
#pragma once

#include <memory>
#include <string>

#include "core/qrColor.h"
#include "core/qrMath.h"

class qrTexture;
class vylRenderTarget;

class vylPageTransition {
public:
    enum Flag {
        // Both pages are captured at the start; there is no half-time phase.
        kBothPagesAtStart = 1,
        // The live scene is drawn underneath the transition.
        kLiveSceneUnder = 2,
    };
    enum Phase { kFirstHalf = 0, kHalfway = 1, kSecondHalf = 2 };

    explicit vylPageTransition(int flags);
    virtual ~vylPageTransition();
    vylPageTransition(const vylPageTransition&) = delete;
    vylPageTransition& operator=(const vylPageTransition&) = delete;

    // Advances the time. Without kBothPagesAtStart the phase passes kHalfway for exactly one
    // update once half the duration has gone by; the time stops at the duration, which
    // finishes the transition.
    virtual void Update(float dt);
    virtual void Render() = 0;
    // After the render targets were made anew (the stage was fitted again).
    virtual void Layout() {}
    // Where the live scene under it can show while the outgoing page is opaque, in stage pixels;
    // false when it can show anywhere.
    virtual bool GetLiveSceneArea(qrRectF& area) const {
        (void)area;
        return false;
    }
    // Each wraps the target's surface (nothing without a target or a surface).
    virtual void CaptureFirstPage(vylRenderTarget* target);
    virtual void CaptureSecondPage(vylRenderTarget* target);
    // Builds what the transition draws with; runs at every (re)start.
    virtual void Init() {}
    virtual std::string GetTypeKey() const = 0;
    virtual std::string GetDisplayName() const = 0;

    // Back to the start (time 0, phase 0, not finished), then Init.
    void Restart();
    void AttachSecondTarget(vylRenderTarget* target) { CaptureSecondPage(target); }

    int GetFlags() const { return flags_; }
    bool HasFlag(Flag flag) const { return (flags_ & flag) != 0; }
    float GetDuration() const { return duration_; }
    void SetDuration(float duration) { duration_ = duration; }
    float GetElapsed() const { return elapsed_; }
    // Elapsed time over the duration, 0..1 (1 when the duration is not above 0).
    float GetProgress() const;
    bool IsFinished() const { return finished_; }
    int GetPhase() const { return phase_; }
    const qrColor& GetColor() const { return color_; }
    void SetColor(const qrColor& color) { color_ = color; }
    qrTexture* GetFirstPage() const { return firstPage_.get(); }
    qrTexture* GetSecondPage() const { return secondPage_.get(); }

private:
    static std::unique_ptr<qrTexture> Wrap(vylRenderTarget* target);

    float duration_ = 1.0f;
    float elapsed_ = 0.0f;
    bool finished_ = false;
    int phase_ = kFirstHalf;
    const int flags_;
    std::unique_ptr<qrTexture> firstPage_;
    std::unique_ptr<qrTexture> secondPage_;
    qrColor color_{0.0f, 0.0f, 0.0f, 1.0f};
};
